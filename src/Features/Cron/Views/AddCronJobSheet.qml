import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Cron
import Zorvath.Localization

// The sheet that creates a scheduled job. Its fields live in the draft, which
// each opening resets. Add waits for an expression the core accepts; the
// sheet closes once the job was added and stays open, with the reason and
// everything typed, when the add failed.
ModalSheet {
    id: sheet

    required property AddCronJobDraft draft
    required property bool isPerformingAction

    signal addRequested()

    objectName: "addCronJobSheet"
    sheetWidth: 520
    // 580 high, or taller when the form needs it, so the message field shows
    // whole without scrolling in any window that has the room.
    minimumHeight: 580
    title: I18n.t("dashboard.cron.sheet.title")
    cancelInHeader: true
    confirmText: I18n.t("common.action.add")
    confirmObjectName: "addButton"
    confirmEnabled: sheet.draft.hasRequiredFields && !sheet.isPerformingAction
    // The draft says whether the sheet is open; a rebuilt view opens it again.
    isPresented: sheet.draft.isPresented
    onCancelled: sheet.draft.isPresented = false
    onConfirmed: sheet.addRequested()
    footerLeading: ErrorLine {
        objectName: "submitError"
        text: sheet.draft.submitError
    }

                Group {
                    label: I18n.t("dashboard.cron.sheet.name")
                    AppTextField {
                        objectName: "nameField"
                        Layout.fillWidth: true
                        placeholderText: I18n.t("dashboard.cron.sheet.namePlaceholder")
                        text: sheet.draft.name
                        onTextEdited: sheet.draft.name = text
                    }
                }
                Group {
                    label: I18n.t("dashboard.cron.sheet.expression")
                    AppTextField {
                        objectName: "scheduleField"
                        Layout.fillWidth: true
                        font.family: "monospace"
                        invalid: sheet.draft.scheduleProblem.length > 0
                        placeholderText: I18n.t("dashboard.cron.sheet.expressionPlaceholder")
                        text: sheet.draft.schedule
                        onTextEdited: sheet.draft.schedule = text
                    }
                    ErrorLine {
                        objectName: "scheduleProblem"
                        text: sheet.draft.scheduleProblem
                    }
                    HelpLine { text: I18n.t("dashboard.cron.sheet.expressionHelp") }
                }
                Group {
                    label: I18n.t("dashboard.cron.sheet.timezone")
                    AppTextField {
                        objectName: "timezoneField"
                        Layout.fillWidth: true
                        placeholderText: I18n.t("dashboard.cron.sheet.timezonePlaceholder")
                        text: sheet.draft.timezone
                        onTextEdited: sheet.draft.timezone = text
                    }
                }
                Group {
                    label: I18n.t("dashboard.cron.sheet.agent")
                    AppComboBox {
                        objectName: "agentPicker"
                        Layout.fillWidth: true
                        model: sheet.draft.agentChoices
                        textRole: "name"
                        valueRole: "agentId"
                        currentIndex: sheet.draft.agentChoices.rowOf(sheet.draft.selectedAgentId)
                        onActivated: index => sheet.draft.selectedAgentId = sheet.draft.agentChoices.agentIdAt(index)
                    }
                }
                Group {
                    label: I18n.t("dashboard.cron.sheet.sessionTarget")
                    RowLayout {
                        objectName: "sessionTargetPicker"
                        Layout.fillWidth: true
                        spacing: 0
                        Segment {
                            draft: sheet.draft
                            choice: AddCronJobDraft.Conversation
                            text: I18n.t("dashboard.cron.sheet.session.conversation")
                        }
                        Segment {
                            draft: sheet.draft
                            choice: AddCronJobDraft.Isolated
                            text: I18n.t("dashboard.cron.sheet.session.isolated")
                        }
                        Segment {
                            draft: sheet.draft
                            choice: AddCronJobDraft.Main
                            text: I18n.t("dashboard.cron.sheet.session.main")
                        }
                    }
                    HelpLine { text: I18n.t("dashboard.cron.sheet.sessionHelp") }
                }
                Group {
                    label: I18n.t("dashboard.cron.sheet.message")
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(160, Math.max(80, messageArea.implicitHeight + 4))
                        radius: Units.radiusM
                        color: AppAppearance.controlBackgroundColor
                        border.width: 1
                        border.color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.3)
                        TextArea {
                            id: messageArea
                            objectName: "messageArea"
                            Accessible.name: I18n.t("dashboard.cron.sheet.message")
                            Accessible.description: I18n.t("dashboard.cron.sheet.messagePlaceholder")
                            anchors.fill: parent
                            anchors.margins: Units.spacingXXS
                            background: Item {}
                            wrapMode: TextEdit.Wrap
                            color: AppAppearance.labelColor
                            font.pixelSize: Units.fontBody
                            text: sheet.draft.message
                            onTextChanged: if (text !== sheet.draft.message) sheet.draft.message = text
                        }
                        // The prompt lets clicks through to the editor.
                        Text {
                            objectName: "messagePlaceholder"
                            x: Units.spacingXS + Units.spacingXXS
                            y: Units.spacingS
                            width: parent.width - 2 * x
                            visible: sheet.draft.message.length === 0
                            text: I18n.t("dashboard.cron.sheet.messagePlaceholder")
                            color: AppAppearance.tertiaryLabelColor
                            font.pixelSize: Units.fontBody
                            wrapMode: Text.Wrap
                        }
                    }
                }

    component HelpLine: Text {
        Layout.fillWidth: true
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.Wrap
    }

    component ErrorLine: Text {
        Layout.fillWidth: true
        visible: text.length > 0
        color: AppAppearance.dangerColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.Wrap
    }

    component Group: ColumnLayout {
        id: group
        required property string label
        Layout.fillWidth: true
        spacing: Units.spacingXS + Units.spacingXXS
        Text {
            text: group.label
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
        }
    }


    component Segment: Button {
        id: segment
        required property AddCronJobDraft draft
        required property int choice
        readonly property bool selected: segment.draft.sessionTargetChoice === segment.choice
        objectName: "segment" + segment.choice
        Layout.fillWidth: true
        implicitHeight: Units.controlHeightS + Units.spacingXS
        onClicked: segment.draft.sessionTargetChoice = segment.choice
        contentItem: Text {
            text: segment.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: segment.selected ? AppAppearance.onAccentColor : AppAppearance.labelColor
            font.pixelSize: Units.fontSmall
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: Units.radiusS
            color: segment.selected ? AppAppearance.accentColor
                                    : segment.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlFillColor
            border.width: segment.selected ? 0 : 1
            border.color: AppAppearance.separatorColor
        }
    }
}
