import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Status

// The shown log lines in file order, following the end whenever their number
// changes; the empty view only when the log has no line and none is loading.
Item {
    id: root

    required property GatewayLogListProxyModel logs
    required property bool isEmpty
    required property bool isLoading

    EmptyLogsView {
        anchors.fill: parent
        visible: root.isEmpty && !root.isLoading
    }

    Rectangle {
        anchors.fill: parent
        visible: !(root.isEmpty && !root.isLoading)
        radius: Units.radiusM
        color: AppAppearance.cardBackgroundColor

        ListView {
            id: lines
            objectName: "logLines"
            anchors.fill: parent
            anchors.margins: Units.spacingM
            clip: true
            model: root.logs
            boundsBehavior: Flickable.StopAtBounds
            // No line is current: a followed current item would animate the
            // view's unseen highlight to each new width for a second.
            highlightFollowsCurrentItem: false
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: LogLine {
                width: ListView.view.width - Units.spacingM
            }
            onCountChanged: {
                if (lines.count > 0)
                    lines.positionViewAtEnd()
            }
        }
    }
}
