import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// A collapsible card over one workspace Markdown file: a rendered preview or
// a plain editor. The caller owns the text, says whether it is unsaved and
// performs the save.
Rectangle {
    id: root

    required property string title
    required property string icon
    required property string content
    required property bool isDirty
    property bool initiallyExpanded: false

    property bool isExpanded: false
    property bool isEditing: false

    // The user typed: the caller stores the new text.
    signal contentEdited(string text)
    // The user pressed Save.
    signal save()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    clip: true

    Component.onCompleted: root.isExpanded = root.initiallyExpanded

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Item {
            objectName: "editorHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 2 * Units.spacingM

            PressableArea {
                anchors.fill: parent
                text: root.title
                expandable: true
                expanded: root.isExpanded
                ringInside: true
                ringRadius: Units.radiusL
                onClicked: root.isExpanded = !root.isExpanded
            }

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.leftMargin: Units.spacingL
                anchors.rightMargin: Units.spacingL
                spacing: Units.spacingS

                SymbolIcon {
                    Layout.preferredWidth: Units.iconXS
                    Layout.preferredHeight: Units.iconXS
                    Layout.rightMargin: Units.spacingL - Units.iconXS
                    name: root.isExpanded ? "chevron.down" : "chevron.right"
                    color: AppAppearance.secondaryLabelColor
                }
                SymbolIcon {
                    Layout.preferredWidth: Units.iconS
                    Layout.preferredHeight: Units.iconS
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
                    objectName: "dirtyDot"
                    visible: root.isDirty
                }
                Item { Layout.fillWidth: true }

                // Clicks between and beside the buttons stay here and keep the card open.
                Item {
                    objectName: "editorButtons"
                    visible: root.isExpanded
                    implicitWidth: buttons.implicitWidth
                    implicitHeight: buttons.implicitHeight
                    MouseArea {
                        anchors.fill: parent
                        Accessible.ignored: true
                    }
                    RowLayout {
                        id: buttons
                        anchors.fill: parent
                        spacing: Units.spacingS
                        AgentActionButton {
                            objectName: "saveButton"
                            visible: root.isDirty
                            prominent: true
                            title: I18n.t("common.action.save")
                            onClicked: root.save()
                        }
                        AgentActionButton {
                            objectName: "modeButton"
                            title: root.isEditing ? I18n.t("common.action.preview") : I18n.t("common.action.edit")
                            symbol: root.isEditing ? "eye" : "pencil"
                            onClicked: root.isEditing = !root.isEditing
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            visible: root.isExpanded
            color: AppAppearance.separatorColor
        }

        ScrollView {
            objectName: "editorBody"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(200, Math.min(400, editor.implicitHeight))
            visible: root.isExpanded && root.isEditing
            // Wrapped text takes the view's width instead of widening it.
            contentWidth: availableWidth
            TextArea {
                id: editor
                objectName: "editorText"
                Accessible.name: root.title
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
            objectName: "previewBody"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(120, Math.min(400, preview.implicitHeight + 2 * Units.spacingL))
            visible: root.isExpanded && !root.isEditing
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
