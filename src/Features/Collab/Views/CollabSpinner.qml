import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The small activity indicator of the panel's headers and rows.
BusyIndicator {
    id: root

    property int size: Units.iconS

    implicitWidth: root.size
    implicitHeight: root.size
    padding: 0
    running: visible
    contentItem: Item {
        implicitWidth: root.size
        implicitHeight: root.size

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: Math.max(1.5, root.size / 8)
            border.color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.25)
        }
        Rectangle {
            width: parent.width / 2
            height: parent.height / 2
            color: "transparent"
            clip: true
            Rectangle {
                width: root.size
                height: root.size
                radius: width / 2
                color: "transparent"
                border.width: Math.max(1.5, root.size / 8)
                border.color: AppAppearance.secondaryLabelColor
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running
        }
    }
}
