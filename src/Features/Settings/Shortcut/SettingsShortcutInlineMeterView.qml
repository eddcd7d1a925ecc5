import QtQuick
import Zorvath.Features.Settings
import Zorvath.DesignSystem

// A 44 x 5 capsule: the track and an accent fill that never drops below 4 points.
Item {
    id: root

    required property real value
    readonly property SettingsShortcutColors colors: SettingsShortcutColors {}

    implicitWidth: 44
    implicitHeight: 5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.alpha(root.colors.tertiaryText, 0.18)
    }
    Rectangle {
        objectName: "meterFill"
        height: parent.height
        width: Math.max(root.width * Math.min(Math.max(root.value, 0), 1), 4)
        radius: height / 2
        color: Qt.alpha(AppAppearance.accentColor, 0.72)
    }
}
