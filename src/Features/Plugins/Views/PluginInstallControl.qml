import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Plugins
import Zorvath.Localization

// The amber install button of a catalog row; while that very plugin installs,
// a shimmering note that takes no clicks. Its face follows the row's hover.
AbstractButton {
    id: root

    required property bool isInstalling
    required property bool rowHovered

    objectName: "pluginInstallControl"
    implicitWidth: root.isInstalling ? 74 : Units.iconXL
    implicitHeight: Units.iconXL
    enabled: !root.isInstalling
    padding: 0

    contentItem: Item {
        ShimmeringStatusText {
            objectName: "installingText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: root.isInstalling
            text: I18n.t("catalog.action.installing")
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
            foregroundStyle: AppAppearance.secondaryLabelColor
            highlightOpacity: 0.62
            duration: 1.8
        }
        SymbolIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            visible: !root.isInstalling
            name: "plus"
            color: PluginInstallPalette.amber
        }
    }

    background: Rectangle {
        visible: !root.isInstalling
        radius: 7
        color: PluginInstallPalette.installFill(AppAppearance.isDark, root.rowHovered)
        border.width: 1
        border.color: PluginInstallPalette.installBorder(root.rowHovered)
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("catalog.action.install")
    }
}
