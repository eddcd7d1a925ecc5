import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Localization

// The row of a reply that has no text yet: how long it has been working, the
// connection phase, and a retry when the connection was lost.
Item {
    id: row

    required property string messageId
    // Both roles are absent (undefined) until the run has them.
    required property var timestamp
    required property var runPhase
    property int columnMaxWidth: 820

    readonly property real columnWidth: Math.min(width - 2 * Units.spacingXL, columnMaxWidth)
    readonly property bool connectionLost: runPhase === ChatTimelineListModel.RunPhase.ConnectionLost
    property int elapsedSeconds: 0

    signal retry(string messageId)

    implicitHeight: layout.implicitHeight

    function refreshElapsed() {
        const started = row.timestamp instanceof Date ? row.timestamp.getTime() : Date.now()
        elapsedSeconds = Math.max(0, Math.floor((Date.now() - started) / 1000))
    }

    Timer {
        interval: 1000
        running: row.visible
        repeat: true
        triggeredOnStart: true
        onTriggered: row.refreshElapsed()
    }

    RowLayout {
        id: layout
        x: (row.width - row.columnWidth) / 2
        width: row.columnWidth
        spacing: Units.spacingS

        BusyIndicator {
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            running: !row.connectionLost
            visible: !row.connectionLost
        }
        Label {
            text: row.connectionLost ? qsTr("Connection lost") : qsTr("Working… %1s").arg(row.elapsedSeconds)
            font.pixelSize: Units.fontSmall
            color: row.connectionLost ? AppAppearance.warningColor : AppAppearance.secondaryLabelColor
        }
        Button {
            objectName: "retryButton"
            visible: row.connectionLost
            text: qsTr("Retry")
            font.pixelSize: Units.fontSmall
            onClicked: row.retry(row.messageId)
        }
        Item { Layout.fillWidth: true }
    }
}
