import QtQuick
import Zorvath.Features.Chat
import Zorvath.DesignSystem

// A finished answer as rich text from cmark-gfm, selectable, links routed out.
// A long answer is cut between its blocks into pieces, so the list lays out
// and draws only the pieces it shows when the answer appears.
AnswerBlockColumn {
    id: root

    required property MessageTextItem message
    required property string workspaceRootPath

    format: AnswerBlockColumn.RichText
    font.pixelSize: Units.fontBody
    source: RichTextPieces {
        message: root.message
        workspaceRootPath: root.workspaceRootPath
        codeBackground: AppAppearance.controlFillColor
        quoteBar: AppAppearance.tertiaryLabelColor
        link: AppAppearance.infoColor
        tableRule: AppAppearance.separatorColor
    }

    delegate: Component {
        TextEdit {
            id: answerText
            required property string piece
            objectName: "markdownView"
            text: piece
            textFormat: TextEdit.RichText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
            selectionColor: AppAppearance.selectionBackgroundColor
            selectedTextColor: AppAppearance.labelColor

            ShapedTextKeeper {
                document: answerText.textDocument
            }

            HoverHandler {
                cursorShape: answerText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
            }
        }
    }
}
