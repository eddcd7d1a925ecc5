import QtQuick
import Zorvath.DesignSystem

// A catalog page's title and subtitle, and how many of its kind are installed.
PageHeader {
    id: root

    // Empty while there is nothing to count.
    required property string installedCountText

    titleSize: Units.fontPageTitle
    subtitleSize: Units.fontBodyLarge

    Text {
        objectName: "installedCount"
        visible: root.installedCountText !== ""
        text: root.installedCountText
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }
}
