import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization

// One attached file: a thumbnail for images, else a document symbol, its
// name and a remove button.
Rectangle {
    id: root

    required property url url

    signal remove()

    readonly property string fileName: {
        const path = decodeURIComponent(url.toString())
        return path.substring(path.lastIndexOf("/") + 1)
    }
    readonly property bool isImage: /\.(png|jpe?g|gif|webp|bmp|heic|tiff?)$/i.test(fileName)

    implicitWidth: Math.min(220, row.implicitWidth + Units.spacingS * 2)
    implicitHeight: Units.controlHeightL
    radius: Units.radiusM
    color: AppAppearance.controlBackgroundColor
    border.color: AppAppearance.separatorColor

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: Units.spacingXS
        spacing: Units.spacingS

        Item {
            width: Units.controlHeightM - Units.spacingXXS
            height: width
            anchors.verticalCenter: parent.verticalCenter
            Image {
                anchors.fill: parent
                visible: root.isImage
                source: root.isImage ? root.url : ""
                sourceSize.width: width * 2
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: !root.isImage
                width: Units.iconM
                height: Units.iconM
                name: "doc"
                color: AppAppearance.secondaryLabelColor
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 140)
            text: root.fileName
            elide: Text.ElideMiddle
            font.pixelSize: Units.fontSmall
            color: AppAppearance.labelColor
        }
        Item {
            width: Units.iconL
            height: Units.iconL
            anchors.verticalCenter: parent.verticalCenter
            objectName: "removeAttachment"
            SymbolIcon {
                anchors.centerIn: parent
                width: Units.iconXS
                height: Units.iconXS
                name: "xmark"
                color: AppAppearance.secondaryLabelColor
            }
            TapHandler { onTapped: root.remove() }
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: I18n.t("dashboard.tooltip.removeAttachment")
            }
        }
    }
}
