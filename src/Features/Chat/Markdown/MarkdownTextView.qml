import QtQuick
import Zorvath.Features.Chat
import Zorvath.DesignSystem

// A finished answer as rich text from cmark-gfm, selectable, links routed out.
TextEdit {
    id: root

    required property string content
    required property string workspaceRootPath
    required property AssistantMessageRenderer renderer

    objectName: "markdownView"
    text: renderer.richText(content, workspaceRootPath, AppAppearance.controlFillColor,
                            AppAppearance.tertiaryLabelColor, AppAppearance.infoColor)
    textFormat: TextEdit.RichText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font.pixelSize: Units.fontBody
    color: AppAppearance.labelColor
    selectionColor: AppAppearance.selectionBackgroundColor

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
