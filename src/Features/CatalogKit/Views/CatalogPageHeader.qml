import QtQuick
import Zorvath.DesignSystem

// A catalog page's title and subtitle, and how many of its kind are installed.
Item {
    id: root

    required property string title
    required property string subtitle
    // Empty while there is nothing to count.
    required property string installedCountText

    implicitHeight: titles.implicitHeight

    Column {
        id: titles
        width: parent.width - (count.visible ? count.implicitWidth + Units.spacingL : 0)
        spacing: 6

        Text {
            id: title
            width: parent.width
            text: root.title
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: root.subtitle
            font.pixelSize: Units.fontBodyLarge
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
        }
    }
    Text {
        id: count
        objectName: "installedCount"
        anchors.right: parent.right
        // On the title's first baseline.
        y: title.baselineOffset - count.baselineOffset
        visible: root.installedCountText !== ""
        text: root.installedCountText
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }
}
