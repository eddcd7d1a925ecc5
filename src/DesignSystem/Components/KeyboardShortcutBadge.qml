import QtQuick
import Zorvath.DesignSystem

// A key combination shown in a small capsule.
Rectangle {
    id: badge

    property string shortcut

    implicitWidth: label.implicitWidth + 12
    implicitHeight: 18
    radius: height / 2
    color: AppAppearance.fixedBlack(0.08)

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.shortcut
        font.pixelSize: Units.fontCaption
        font.weight: Font.Medium
        color: AppAppearance.fixedBlack(0.72)
        wrapMode: Text.NoWrap
    }
}
