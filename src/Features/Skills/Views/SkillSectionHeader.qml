import QtQuick
import Zorvath.DesignSystem

// A section's title and the number of its skills; the list places it.
Row {
    id: root

    required property string title
    required property int count

    objectName: "skillSectionHeader"
    spacing: Units.spacingS

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: countText.implicitWidth + 14
        height: countText.implicitHeight + 4
        radius: 6
        color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.1)

        Text {
            id: countText
            objectName: "sectionCount"
            anchors.centerIn: parent
            text: root.count
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
