import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// A plain message row: user messages on the trailing side in a tinted bubble,
// replies across the column. The message display's bubble takes its place.
Item {
    id: row

    required property string messageId
    required property int kind
    required property string visibleContent
    required property bool isStreamingDraft
    property int columnMaxWidth: 820
    property bool highlighted: false

    readonly property bool isUser: kind === ChatTimelineRowKind.UserMessage
    readonly property real columnWidth: Math.min(width - 2 * Units.spacingXL, columnMaxWidth)

    implicitHeight: bubble.height

    Rectangle {
        id: bubble
        x: row.isUser ? (row.width + row.columnWidth) / 2 - width : (row.width - row.columnWidth) / 2
        width: row.isUser ? Math.min(row.columnWidth * 0.8, text.implicitWidth + 2 * Units.spacingM)
                          : row.columnWidth
        height: text.implicitHeight + 2 * Units.spacingS
        radius: Units.radiusL
        color: row.highlighted ? AppAppearance.selectionBackgroundColor
             : row.isUser ? AppAppearance.controlBackgroundColor : "transparent"
        Behavior on color { ColorAnimation { duration: Units.durationFast } }

        Label {
            id: text
            x: Units.spacingM
            y: Units.spacingS
            width: bubble.width - 2 * Units.spacingM
            text: row.visibleContent + (row.isStreamingDraft ? " ▍" : "")
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
        }
    }
}
