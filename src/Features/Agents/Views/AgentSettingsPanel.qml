pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The selected agent's side panel over the chat: its model, workspace folder,
// channel bindings and one editor per workspace file.
Rectangle {
    id: root

    required property AgentSettingsEditor editor

    signal close()

    objectName: "agentSettingsPanel"
    implicitWidth: 380
    color: AppAppearance.controlBackgroundColor

    Binding {
        target: root.editor.models
        property: "leadingName"
        value: I18n.t("dashboard.model.defaultInherit")
    }

    // The soft shadow towards the chat.
    Rectangle {
        anchors.right: parent.left
        width: 6
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppAppearance.fixedBlack(0.18) }
        }
    }
    Rectangle {
        width: 1
        height: parent.height
        color: Qt.alpha(AppAppearance.primaryColor, 0.12)
        z: 1
    }

    ColumnLayout {
        anchors.fill: parent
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
                    Layout.fillWidth: true
                    text: root.editor.agentId
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
            }
            CloseCircleButton {
                objectName: "agentSettingsClose"
                onClicked: root.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            ColumnLayout {
                id: body
                width: parent.width
                spacing: 0

                AgentInfoSection {
                    Layout.fillWidth: true
                    Layout.leftMargin: Units.spacingL
                    Layout.rightMargin: Units.spacingL
                    Layout.topMargin: Units.spacingS
                    Layout.bottomMargin: Units.spacingS
                    modelLabel: I18n.t("dashboard.model.label") + ":"
                    models: root.editor.models
                    agentModel: root.editor.agentModel
                    workspace: root.editor.workspace
                    workspaceDisplay: root.editor.workspaceDisplay
                    bindingDetails: root.editor.bindingDetails
                    onModelPicked: model => root.editor.updateModel(model)
                    onOpenWorkspace: root.editor.openWorkspace()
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
                            objectName: "settingsEditor-" + fileEditor.fileName
                            title: fileEditor.fileName
                            onContentEdited: text => root.editor.files.setContent(fileEditor.fileName, text)
                            onSave: root.editor.files.save(fileEditor.fileName)
                        }
                    }
                }
            }
        }
    }
}
