import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The open persona file under its row: its rendered preview, or the editor.
// Every opening starts in preview.
Rectangle {
    id: root

    required property string title
    required property string icon
    required property string content
    required property bool isDirty

    property bool isEditing: false

    signal contentEdited(string text)
    signal close()
    signal save()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    border.width: 1.5
    border.color: Qt.alpha(AppAppearance.accentColor, 0.5)
    clip: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingL
            spacing: Units.spacingM - Units.spacingXXS
            SymbolIcon {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                name: root.icon
                color: AppAppearance.accentColor
            }
            Text {
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            DirtyDot {
                objectName: "panelDirtyDot"
                visible: root.isDirty
            }
            Item { Layout.fillWidth: true }
            AgentActionButton {
                objectName: "panelSaveButton"
                visible: root.isDirty
                prominent: true
                title: I18n.t("common.action.save")
                onClicked: root.save()
            }
            AgentActionButton {
                objectName: "panelModeButton"
                title: root.isEditing ? I18n.t("common.action.preview") : I18n.t("common.action.edit")
                symbol: root.isEditing ? "eye" : "pencil"
                onClicked: root.isEditing = !root.isEditing
            }
            CloseCircleButton {
                onClicked: root.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(200, Math.min(400, editor.implicitHeight))
            visible: root.isEditing
            // Wrapped text takes the view's width instead of widening it.
            contentWidth: availableWidth
            TextArea {
                id: editor
                objectName: "panelEditor"
                text: root.content
                padding: Units.spacingS
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
                selectByMouse: true
                background: null
                onTextChanged: {
                    if (text !== root.content)
                        root.contentEdited(text)
                }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(120, Math.min(400, preview.implicitHeight + 2 * Units.spacingL))
            visible: !root.isEditing
            contentHeight: preview.implicitHeight + 2 * Units.spacingL
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            MarkdownRendererView {
                id: preview
                x: Units.spacingL
                y: Units.spacingL
                width: parent.width - 2 * Units.spacingL
                markdown: root.content
            }
        }
    }
}
