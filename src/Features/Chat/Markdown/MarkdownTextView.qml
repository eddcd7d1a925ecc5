pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.Features.Chat
import Zorvath.DesignSystem

// A finished answer as rich text from cmark-gfm, selectable, links routed out.
// A long answer comes in pieces between its blocks; inside a scrolling chat
// a piece is laid out once it comes near the screen and keeps a guessed
// height until then, so a long answer costs what is in view.
Column {
    id: root

    required property string content
    required property string workspaceRootPath
    required property AssistantMessageRenderer renderer

    signal linkActivated(string link)

    objectName: "markdownPieces"
    // What a paragraph's margin gives between blocks inside one piece.
    spacing: Units.spacingM

    readonly property var pieces: renderer.richTextPieces(content, workspaceRootPath, AppAppearance.controlFillColor,
                                                          AppAppearance.tertiaryLabelColor, AppAppearance.infoColor,
                                                          AppAppearance.separatorColor)
    readonly property Flickable flickable: enclosingFlickable()
    // Pieces know where they are only once the column has placed them.
    property bool positioned: false
    // Pieces this far above or below the screen are laid out too.
    readonly property real lookAhead: 600

    function enclosingFlickable(): Flickable {
        for (let item = root.parent; item; item = item.parent) {
            if (item instanceof Flickable)
                return item as Flickable
        }
        return null
    }

    onPositioningComplete: positioned = true

    Repeater {
        model: root.pieces

        Item {
            id: piece

            // One map of richTextPieces: html, lines, characters.
            required property var modelData
            readonly property string html: modelData.html
            // Rows of text the piece's Markdown would take at this width.
            readonly property real guessedHeight: {
                const lineHeight = Units.fontBody * 1.45
                const perRow = Math.max(1, root.width / (Units.fontBody * 0.55))
                return (modelData.lines + Math.floor(modelData.characters / perRow)) * lineHeight
            }
            readonly property bool nearScreen: {
                const flickable = root.flickable
                if (!flickable)
                    return true
                if (!root.positioned)
                    return false
                const top = root.mapToItem(flickable.contentItem, 0, piece.y).y
                return top + piece.height >= flickable.contentY - root.lookAhead
                        && top <= flickable.contentY + flickable.height + root.lookAhead
            }
            // Once laid out, a piece stays: its height no longer moves the chat.
            property bool laidOut: !root.flickable

            width: root.width
            height: laidOut ? pieceText.implicitHeight : guessedHeight
            onNearScreenChanged: if (nearScreen) laidOut = true

            TextEdit {
                id: pieceText
                objectName: "markdownView"
                visible: piece.laidOut
                width: piece.width
                text: piece.laidOut ? piece.html : ""
                textFormat: TextEdit.RichText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                onLinkActivated: link => root.linkActivated(link)

                HoverHandler {
                    cursorShape: pieceText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }
    }
}
