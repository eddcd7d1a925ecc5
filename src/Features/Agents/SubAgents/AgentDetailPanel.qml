pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The expanded agent under its row of cards: identity, model, workspace,
// bindings and one editor per workspace file.
Rectangle {
    id: root

    required property AgentSettingsEditor editor

    signal close()
    signal openWorkspace()
    signal modelChanged(string model)
    signal fileSaveRequested(string fileName)

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    border.width: 1.5
    border.color: Qt.alpha(AppAppearance.accentColor, 0.5)

    Binding {
        target: root.editor.models
        property: "leadingName"
        value: I18n.t("subAgents.model.defaultInherit")
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            spacing: Units.spacingM - Units.spacingXXS
            AgentAvatarImage {
                size: 28
                isExpanded: false
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXXS
                Text {
                    Layout.fillWidth: true
                    text: root.editor.agentName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                Text {
                    text: root.editor.agentId
                    textFormat: Text.PlainText
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
            }
            AgentActionButton {
                objectName: "openWorkspaceButton"
                visible: root.editor.workspace !== ""
                title: I18n.t("subAgents.action.openWorkspace")
                symbol: "folder"
                onClicked: root.openWorkspace()
            }
            CloseCircleButton {
                objectName: "detailClose"
                onClicked: root.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        AgentInfoSection {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.topMargin: Units.spacingS
            Layout.bottomMargin: Units.spacingS
            modelLabel: I18n.t("subAgents.model.label")
            models: root.editor.models
            agentModel: root.editor.agentModel
            workspace: root.editor.workspace
            workspaceDisplay: root.editor.workspaceDisplay
            bindingDetails: root.editor.bindingDetails
            onModelPicked: model => root.modelChanged(model)
            onOpenWorkspace: root.openWorkspace()
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            spacing: Units.spacingM
            Repeater {
                model: root.editor.files
                delegate: MarkdownFileEditor {
                    id: fileEditor
                    required property string fileName
                    objectName: "detailEditor-" + fileEditor.fileName
                    title: fileEditor.fileName
                    onContentEdited: text => root.editor.files.setContent(fileEditor.fileName, text)
                    onSave: root.fileSaveRequested(fileEditor.fileName)
                }
            }
        }
    }
}
