import QtQuick
import Zorvath.Features.Chat
import Zorvath.DesignSystem

// The whole answer as one selectable text: inline Markdown only, code fences
// dropped, so a selection can run across blocks.
TextEdit {
    id: root

    required property string content
    required property string workspaceRootPath
    required property AssistantMessageRenderer renderer

    objectName: "crossBlockSelection"
    text: renderer.strippingCodeFences(renderer.linkified(content, workspaceRootPath))
    textFormat: TextEdit.MarkdownText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font.pixelSize: Units.fontBody
    color: AppAppearance.labelColor
    selectionColor: AppAppearance.selectionBackgroundColor
    selectedTextColor: AppAppearance.labelColor
}
