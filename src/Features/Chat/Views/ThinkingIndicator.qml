import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The row of a reply that has no text yet: only its work status header, with
// the live working time, the connection phase, a retry when the connection
// was lost and, once activity arrives, the activity summary.
Item {
    id: row

    // Roles of ChatTimelineListModel; the optional ones are undefined while absent.
    required property string messageId
    required property var timestamp
    required property var activityEvents
    required property var runPhase
    required property var runAttempt
    required property var runMaxAttempts
    required property bool cancellationRequested
    property int columnMaxWidth: 820

    readonly property real columnWidth: Math.max(0, Math.min(width - 2 * (Units.spacingL + Units.spacingXS), columnMaxWidth))

    signal retry(string messageId)

    implicitHeight: header.implicitHeight

    WorkStatusHeader {
        id: header
        objectName: "thinkingHeader"
        x: (row.width - row.columnWidth) / 2
        width: row.columnWidth
        start: row.timestamp
        end: undefined
        activityEvents: row.activityEvents
        runPhase: row.runPhase
        runAttempt: row.runAttempt
        runMaxAttempts: row.runMaxAttempts
        cancellationRequested: row.cancellationRequested
        offersRetry: true
        onRetry: row.retry(row.messageId)
    }
}
