import QtQuick
import Zorvath.DesignSystem

// One status chip of the detail cards (plugins, skills); every chip looks the same.
Rectangle {
    id: root

    required property string title

    objectName: "detailChip"
    implicitWidth: chipText.implicitWidth + 2 * Units.spacingS
    implicitHeight: chipText.implicitHeight + 2 * Units.spacingXS
    radius: 6
    color: Qt.alpha(AppAppearance.successColor, 0.12)

    Text {
        id: chipText
        anchors.centerIn: parent
        text: root.title
        font.pixelSize: 10
        font.weight: Font.Medium
        color: AppAppearance.successColor
    }
}
