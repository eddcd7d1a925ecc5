import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// One item of the composer's attachment strip: a 60 × 60 picture for an image
// that loads, else a 206 × 56 card with an icon tile, the name and a type
// label; a round remove button sits in its top-trailing corner.
Item {
    id: root

    required property url url

    signal remove()

    readonly property bool showsPicture: rules.previewIsImage(url) && picture.status !== Image.Error
                                         && picture.status !== Image.Null
    readonly property bool isFolder: rules.isExistingFolder(url)

    implicitWidth: showsPicture ? 60 : 206
    implicitHeight: showsPicture ? 60 : 56

    ChatBubbleRules { id: rules }

    Image {
        id: picture
        objectName: "attachmentPicture"
        anchors.fill: parent
        visible: root.showsPicture
        source: rules.previewIsImage(root.url) ? root.url : ""
        sourceSize.width: 120
        sourceSize.height: 120
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        clip: true
    }

    Rectangle {
        objectName: "attachmentCard"
        anchors.fill: parent
        visible: !root.showsPicture
        radius: 14
        color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.08 : 0.045)
        border.width: 1
        border.color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.12)

        Rectangle {
            id: tile
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: Units.radiusL
            color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.08 : 0.045)
            WorkspaceFolderIcon {
                anchors.centerIn: parent
                visible: root.isFolder
                width: 20
                height: 20
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: !root.isFolder
                width: 20
                height: 20
                name: rules.previewIcon(root.url)
                color: AppAppearance.secondaryLabelColor
            }
        }
        Column {
            anchors.left: tile.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            // Room for the remove button.
            anchors.rightMargin: 10 + 22
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.spacingXXS
            Label {
                objectName: "attachmentName"
                width: parent.width
                text: rules.urlFileName(root.url)
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Units.fontBody
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            Label {
                objectName: "attachmentType"
                width: parent.width
                text: rules.previewTypeLabel(root.url)
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }
    }

    Rectangle {
        objectName: "removeAttachment"
        anchors.top: parent.top
        anchors.topMargin: Units.spacingXS
        anchors.right: parent.right
        anchors.rightMargin: 5
        width: 24
        height: 24
        radius: width / 2
        color: AppAppearance.fixedBlack(0.82)
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t("dashboard.tooltip.removeAttachment")
        Accessible.onPressAction: root.remove()
        activeFocusOnTab: true
        Keys.onReturnPressed: root.remove()
        Keys.onEnterPressed: root.remove()
        Keys.onSpacePressed: root.remove()
        FocusRing { shown: parent.activeFocus; radius: width / 2 + Units.focusRingGap }
        SymbolIcon {
            anchors.centerIn: parent
            width: Units.iconXS
            height: Units.iconXS
            name: "xmark"
            color: AppAppearance.fixedWhite(1)
        }
        TapHandler { onTapped: root.remove() }
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: I18n.t("dashboard.tooltip.removeAttachment")
        }
    }
}
