import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// The page's title and subtitle, and how many skills are installed.
Item {
    id: root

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
            text: I18n.t("skills.title")
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: I18n.t("skills.subtitle")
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
