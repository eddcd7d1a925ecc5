pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The modal form for a new agent: id (normalised while typed), display name,
// model and division. A refused creation keeps the sheet open with the reason.
Popup {
    id: root

    required property SubAgentsPageModel page
    property string errorText: ""
    // The main window's card: as wide as the window allows between 360 and
    // 460, and closed by a click beside it. Elsewhere a 420-wide sheet.
    property bool isWindowCard: false
    readonly property real cardRadius: root.isWindowCard ? 18 : Units.radiusL

    // The agent was made; the shown name is the display name, or the id.
    signal created(string shownName)
    signal createdWithId(string agentId)

    // The division names IDENTITY.md keeps, each shown in the app's language.
    readonly property list<string> divisionNames: ["Custom", "Academic", "Design", "Engineering", "Game Development",
        "Marketing", "Paid Media", "Product", "Project Management", "Sales", "Spatial Computing", "Specialized",
        "Support", "Testing"]
    readonly property var divisions: {
        const choices = []
        for (const division of root.divisionNames)
            choices.push({ value: division, title: I18n.t("subAgents.division." + division) })
        return choices
    }

    // A model tagged "default" says so in the picker and its list.
    function modelEntryText(row: int): string {
        const name = modelPicker.textAt(row)
        return root.page.createModels.isDefaultAt(row) ? name + " " + I18n.t("subAgents.model.defaultTag") : name
    }

    objectName: "createAgentSheet"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: root.isWindowCard ? Math.max(360, Math.min(460, (root.parent ? root.parent.width : 0) - 64)) : 420
    modal: true
    padding: 0
    closePolicy: root.isWindowCard ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape

    onOpened: {
        idField.text = ""
        nameField.text = ""
        modelPicker.currentIndex = 0
        divisionPicker.currentIndex = 0
        root.errorText = ""
        idField.forceActiveFocus()
        root.page.loadModels()
    }

    Connections {
        target: root.page
        function onAgentCreated(agentId: string, shownName: string) {
            if (!root.opened)
                return
            root.close()
            root.created(shownName)
            root.createdWithId(agentId)
        }
        function onCreateFailed(error: string) {
            root.errorText = error
        }
    }

    T.Overlay.modal: ModalScrim {}

    // The main window's card floats on a translucent material with a faint
    // outline and a deep shadow; the page's sheet is a plain card.
    background: Item {
        SoftShadow {
            anchors.fill: parent
            visible: root.isWindowCard
            blurRadius: 32
            cornerRadius: root.cardRadius
            offsetY: 20
            strength: AppAppearance.isDark ? 0.34 : 0.16
        }
        Rectangle {
            objectName: "createAgentCard"
            anchors.fill: parent
            radius: root.cardRadius
            color: root.isWindowCard ? Qt.alpha(AppAppearance.controlBackgroundColor, 0.92) : AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: root.isWindowCard ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.10 : 0.06)
                                            : AppAppearance.separatorColor
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            Text {
                text: I18n.t("subAgents.create.title")
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            Item { Layout.fillWidth: true }
            AgentActionButton {
                objectName: "createCancel"
                title: I18n.t("common.action.cancel")
                onClicked: root.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppAppearance.separatorColor }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            spacing: Units.spacingL

            FieldGroup {
                label: I18n.t("subAgents.create.agentId")
                help: I18n.t("subAgents.create.agentIdHelp")
                AppTextField {
                    id: idField
                    objectName: "agentIdField"
                    Layout.fillWidth: true
                    placeholderText: I18n.t("subAgents.create.agentIdPlaceholder")
                    font.pixelSize: Units.fontBody
                    onTextChanged: {
                        const normalized = root.page.normalizedId(text)
                        if (normalized !== text)
                            text = normalized
                    }
                }
            }
            FieldGroup {
                label: I18n.t("subAgents.create.displayName")
                help: I18n.t("subAgents.create.displayNameHelp")
                AppTextField {
                    id: nameField
                    objectName: "displayNameField"
                    Layout.fillWidth: true
                    placeholderText: I18n.t("subAgents.create.displayNamePlaceholder")
                    font.pixelSize: Units.fontBody
                }
            }
            FieldGroup {
                label: I18n.t("subAgents.create.model")
                RowLayout {
                    visible: root.page.createModels.modelCount === 0
                    spacing: Units.spacingS
                    id: modelsLoading
                    BusyIndicator {
                        running: modelsLoading.visible
                        implicitWidth: Units.iconM
                        implicitHeight: Units.iconM
                    }
                    Text {
                        text: I18n.t("subAgents.loading.models")
                        font.pixelSize: Units.fontCaption
                        color: AppAppearance.secondaryLabelColor
                    }
                }
                AppComboBox {
                    id: modelPicker
                    objectName: "createModelPicker"
                    visible: root.page.createModels.modelCount > 0
                    Layout.fillWidth: true
                    model: root.page.createModels
                    textRole: "name"
                    valueRole: "value"
                    displayText: currentIndex > 0 ? root.modelEntryText(currentIndex) : currentText
                    entryText: row => root.modelEntryText(row)
                }
                Binding {
                    target: root.page.createModels
                    property: "leadingName"
                    value: I18n.t("subAgents.model.defaultFromConfig")
                }
            }
            FieldGroup {
                label: I18n.t("subAgents.create.division")
                help: I18n.t("subAgents.create.divisionHelp")
                AppComboBox {
                    id: divisionPicker
                    objectName: "divisionPicker"
                    Layout.fillWidth: true
                    model: root.divisions
                    textRole: "title"
                    valueRole: "value"
                }
            }
            Text {
                objectName: "createError"
                Layout.fillWidth: true
                visible: root.errorText !== ""
                text: root.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontCaption
                color: AppAppearance.dangerColor
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppAppearance.separatorColor }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            Item { Layout.fillWidth: true }
            AgentActionButton {
                objectName: "createButton"
                prominent: true
                title: I18n.t("common.action.create")
                enabled: root.page.isIdValid(idField.text) && !root.page.viewModel.isPerformingAction
                onClicked: {
                    root.errorText = ""
                    root.page.createAgent(idField.text, nameField.text, modelPicker.currentValue ?? "",
                                          divisionPicker.currentValue)
                }
            }
        }
    }

    component FieldGroup: ColumnLayout {
        id: group
        property string label
        property string help
        default property alias fields: slot.data
        Layout.fillWidth: true
        spacing: Units.spacingXS + Units.spacingXXS
        Text {
            text: group.label
            font.pixelSize: Units.fontBody
            font.weight: Font.Medium
            color: AppAppearance.labelColor
        }
        ColumnLayout {
            id: slot
            Layout.fillWidth: true
            spacing: 0
        }
        Text {
            Layout.fillWidth: true
            visible: group.help !== ""
            text: group.help
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
