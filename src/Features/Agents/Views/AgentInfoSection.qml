import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// An agent's model picker, workspace folder and channel binding lines. A pick
// is reported only when the user chooses an entry other than the agent's model.
ColumnLayout {
    id: root

    required property string modelLabel
    required property ModelOptionListModel models
    required property string agentModel
    required property string workspace
    required property string workspaceDisplay
    required property list<string> bindingDetails

    signal modelPicked(string model)
    signal openWorkspace()

    spacing: Units.spacingXS + Units.spacingXXS

    function selectAgentModel() {
        picker.currentIndex = Math.max(0, picker.indexOfValue(root.agentModel))
    }

    RowLayout {
        spacing: Units.spacingXS + Units.spacingXXS
        SymbolIcon {
            Layout.preferredWidth: Units.iconXS
            Layout.preferredHeight: Units.iconXS
            name: "cpu"
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            text: root.modelLabel
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
        AppComboBox {
            id: picker
            objectName: "modelPicker"
            Layout.maximumWidth: 260
            Layout.preferredWidth: 260
            implicitHeight: Units.controlHeightS
            font.pixelSize: Units.fontSmall
            model: root.models
            textRole: "name"
            valueRole: "value"
            Component.onCompleted: root.selectAgentModel()
            onCountChanged: root.selectAgentModel()
            onActivated: {
                if (picker.currentValue !== root.agentModel)
                    root.modelPicked(picker.currentValue)
            }
        }
    }

    RowLayout {
        objectName: "workspaceRow"
        visible: root.workspace !== ""
        Layout.fillWidth: true
        spacing: Units.spacingXS + Units.spacingXXS
        SymbolIcon {
            Layout.preferredWidth: Units.iconXS
            Layout.preferredHeight: Units.iconXS
            name: "folder"
            color: AppAppearance.secondaryLabelColor
        }
        TextLinkButton {
            objectName: "workspaceLink"
            Layout.fillWidth: true
            text: root.workspaceDisplay
            elide: Text.ElideMiddle
            fontFamily: "monospace"
            pixelSize: Units.fontCaption
            textColor: AppAppearance.secondaryLabelColor
            // The shown path is no name: say what the link does.
            Accessible.name: I18n.t("subAgents.action.openWorkspace")
            Accessible.description: root.workspaceDisplay
            onClicked: root.openWorkspace()
        }
    }

    Repeater {
        model: root.bindingDetails
        delegate: RowLayout {
            id: binding
            required property string modelData
            Layout.fillWidth: true
            spacing: Units.spacingXS + Units.spacingXXS
            SymbolIcon {
                Layout.preferredWidth: Units.iconXS
                Layout.preferredHeight: Units.iconXS
                name: "link"
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                Layout.fillWidth: true
                text: binding.modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "monospace"
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
}
