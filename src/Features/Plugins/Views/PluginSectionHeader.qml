import QtQuick
import Zorvath.DesignSystem

// A group's title and the number of its plugins; the list places it.
Row {
    id: root

    required property string title
    required property int count

    objectName: "pluginSectionHeader"
    spacing: Units.spacingS

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font.pixelSize: Units.fontSmall
        font.weight: Font.DemiBold
        color: AppAppearance.secondaryLabelColor
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: countText.implicitWidth + 12
        height: countText.implicitHeight + 4
        radius: height / 2
        color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.1)

        Text {
            id: countText
            objectName: "sectionCount"
            anchors.centerIn: parent
            text: root.count
            font.pixelSize: 10
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
    }
}
