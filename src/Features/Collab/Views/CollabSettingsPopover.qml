import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The commander settings: the agent time-out (a preset or custom hours), how
// many sub-tasks run at once and how much earlier progress a retry carries.
// Every change is saved at once.
Popup {
    id: root

    required property CollabPanelSettings settings

    padding: Units.spacingM
    width: 280 + 2 * Units.spacingM
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    onAboutToShow: root.settings.prefillCustomTimeout()
    // The flag is cleared after the close, not during it: the owner's
    // visible binding reads the flag, and a write inside its own update is a
    // binding loop. A popover shown again meanwhile keeps it.
    Timer {
        id: forgetShown
        interval: 0
        onTriggered: {
            if (!root.visible)
                root.settings.showConfigPopover = false
        }
    }
    onClosed: forgetShown.start()

    background: Rectangle {
        radius: Units.radiusM + Units.spacingXXS
        color: AppAppearance.cardBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor
    }

    component SectionLabel: Text {
        font.pixelSize: Units.fontCaption
        font.bold: true
        color: AppAppearance.labelColor
    }
    component HelpLine: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontCaption - 1
        color: AppAppearance.secondaryLabelColor
    }
    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: AppAppearance.separatorColor
    }
    component PlainButton: Button {
        id: plain
        padding: Units.spacingXS
        leftPadding: Units.spacingS + Units.spacingXXS
        rightPadding: Units.spacingS + Units.spacingXXS
        font.pixelSize: Units.fontCaption
        palette.buttonText: AppAppearance.labelColor
        background: Rectangle {
            radius: Units.radiusS + Units.spacingXXS
            color: plain.down ? AppAppearance.selectionBackgroundColor
                              : (plain.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlFillColor)
            border.width: 1
            border.color: AppAppearance.separatorColor
        }
    }

    Column {
        // Return saves; the custom field takes its own Return first.
        width: root.availableWidth
        focus: true
        Keys.onReturnPressed: root.settings.saveConfig()
        Keys.onEnterPressed: root.settings.saveConfig()
        spacing: Units.spacingS + Units.spacingXXS

        Text {
            text: I18n.t("collab.commander.settings")
            font.pixelSize: Units.fontHeadline
            font.bold: true
            color: AppAppearance.labelColor
        }
        Divider {}

        Column {
            width: parent.width
            spacing: Units.spacingXXS + 1
            SectionLabel { text: I18n.t("collab.settings.agentTimeout") }
            CollabSegmentedPicker {
                objectName: "timeoutPicker"
                width: parent.width
                segmentNamePrefix: "timeout_"
                titles: [qsTr("10m"), qsTr("20m"), qsTr("30m"), qsTr("45m"), qsTr("60m")]
                values: [600, 1200, 1800, 2700, 3600]
                value: root.settings.agentTimeout
                onChosen: seconds => root.settings.chooseAgentTimeout(seconds)
            }
            Row {
                spacing: Units.spacingXS + Units.spacingXXS
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("collab.settings.custom")
                    font.pixelSize: Units.fontCaption - 1
                    color: AppAppearance.secondaryLabelColor
                }
                TextField {
                    id: customHours
                    objectName: "customHoursField"
                    Accessible.name: I18n.t("collab.settings.customHours")
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    padding: Units.spacingXXS
                    leftPadding: Units.spacingXS + Units.spacingXXS
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.labelColor
                    text: root.settings.customTimeoutHours
                    onTextEdited: root.settings.customTimeoutHours = customHours.text
                    // Return in the field takes the entry and keeps the popover open.
                    Keys.onReturnPressed: root.settings.applyCustomTimeout()
                    Keys.onEnterPressed: root.settings.applyCustomTimeout()
                    background: Rectangle {
                        radius: Units.radiusS
                        color: AppAppearance.controlBackgroundColor
                        border.width: 1
                        border.color: customHours.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("collab.settings.hours")
                    font.pixelSize: Units.fontCaption - 1
                    color: AppAppearance.secondaryLabelColor
                }
                SymbolIcon {
                    objectName: "customValidMark"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.fontCaption
                    height: Units.fontCaption
                    visible: root.settings.customTimeoutValid
                    name: "checkmark.circle.fill"
                    color: AppAppearance.successColor
                }
            }
            HelpLine {
                objectName: "timeoutHelp"
                text: root.settings.timeoutHelpText
            }
        }

        Column {
            width: parent.width
            spacing: Units.spacingXXS + 1
            SectionLabel { text: I18n.t("collab.settings.maxConcurrency") }
            CollabSegmentedPicker {
                objectName: "concurrencyPicker"
                width: parent.width
                segmentNamePrefix: "concurrency_"
                titles: [I18n.t("collab.settings.unlimited"), qsTr("1"), qsTr("2"), qsTr("3"), qsTr("4")]
                values: [0, 1, 2, 3, 4]
                value: root.settings.maxConcurrency
                onChosen: count => root.settings.chooseMaxConcurrency(count)
            }
            HelpLine { text: I18n.t("collab.settings.maxConcurrencyHelp") }
        }

        Column {
            width: parent.width
            spacing: Units.spacingXXS + 1
            SectionLabel { text: I18n.t("collab.settings.retryContextLength") }
            Row {
                width: parent.width
                spacing: Units.spacingXS
                CollabSegmentedPicker {
                    id: historyPicker
                    objectName: "historyLimitPicker"
                    width: parent.width - charsLabel.implicitWidth - parent.spacing
                    segmentNamePrefix: "historyLimit_"
                    titles: [qsTr("1k"), qsTr("2k"), qsTr("3k"), qsTr("5k")]
                    values: [1000, 2000, 3000, 5000]
                    value: root.settings.progressHistoryLimit
                    onChosen: characters => root.settings.chooseProgressHistoryLimit(characters)
                }
                Text {
                    id: charsLabel
                    anchors.verticalCenter: historyPicker.verticalCenter
                    text: I18n.t("collab.settings.chars")
                    font.pixelSize: Units.fontCaption - 1
                    color: AppAppearance.secondaryLabelColor
                }
            }
            HelpLine { text: I18n.t("collab.settings.retryContextHelp") }
        }

        Divider {}

        Item {
            width: parent.width
            implicitHeight: saveButton.implicitHeight
            PlainButton {
                objectName: "resetButton"
                text: I18n.t("collab.settings.resetDefaults")
                onClicked: root.settings.resetConfig()
            }
            PlainButton {
                id: saveButton
                objectName: "saveButton"
                anchors.right: parent.right
                text: I18n.t("common.action.save")
                onClicked: root.settings.saveConfig()
            }
        }
    }
}
