import QtQuick
import Zorvath.DesignSystem

// A group's title and the number of its entries; the list places it.
Row {
    id: root

    required property CatalogKindStyle kindStyle
    required property string title
    required property int count

    objectName: root.kindStyle.kindName + "SectionHeader"
    spacing: Units.spacingS

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font.pixelSize: root.kindStyle.sectionTitleSize
        font.weight: Font.DemiBold
        color: root.kindStyle.sectionTitleColor
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: countText.implicitWidth + root.kindStyle.sectionCountPadding
        height: countText.implicitHeight + 4
        radius: root.kindStyle.sectionCountIsPill ? height / 2 : 6
        color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.1)

        Text {
            id: countText
            objectName: "sectionCount"
            anchors.centerIn: parent
            text: root.count
            font.pixelSize: root.kindStyle.sectionCountSize
            font.weight: root.kindStyle.sectionCountWeight
            color: AppAppearance.secondaryLabelColor
        }
    }
}
