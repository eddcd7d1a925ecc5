import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit
import Zorvath.Features.Plugins
import Zorvath.Localization

// The amber install button of a plugin's catalog row; while that very plugin
// installs, a shimmering note.
CatalogInstallControl {
    id: root

    objectName: "pluginInstallControl"
    symbolColor: PluginInstallPalette.amber
    fillColor: PluginInstallPalette.installFill(AppAppearance.isDark, root.rowHovered)
    borderColor: PluginInstallPalette.installBorder(root.rowHovered)

    ShimmeringStatusText {
        objectName: "installingText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width)
        text: I18n.t("catalog.action.installing")
        font.pixelSize: Units.fontSmall
        font.weight: Font.Medium
        foregroundStyle: AppAppearance.secondaryLabelColor
        highlightOpacity: 0.62
        duration: 1.8
    }
}
