import QtQuick
import Zorvath.Features.Chat
import Zorvath.DesignSystem

// A finished answer as rich text from cmark-gfm, selectable, links routed out.
// The item around the text keeps a loader from asking the text its natural
// width, which lays out the whole answer twice more.
Item {
    id: root

    required property string content
    required property string workspaceRootPath
    required property AssistantMessageRenderer renderer

    signal linkActivated(string link)

    implicitHeight: answerText.implicitHeight

    TextEdit {
        id: answerText
        objectName: "markdownView"
        width: root.width
        text: root.renderer.richText(root.content, root.workspaceRootPath, AppAppearance.controlFillColor,
                                     AppAppearance.tertiaryLabelColor, AppAppearance.infoColor,
                                     AppAppearance.separatorColor)
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
        selectionColor: AppAppearance.selectionBackgroundColor
        onLinkActivated: link => root.linkActivated(link)

        HoverHandler {
            cursorShape: answerText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
