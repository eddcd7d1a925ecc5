import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// A catalog plugin the core cannot install.
Item {
    objectName: "pluginUnavailableMark"
    implicitWidth: Units.iconXL
    implicitHeight: Units.iconXL

    SymbolIcon {
        anchors.centerIn: parent
        width: 15
        height: 15
        name: "exclamationmark.triangle.fill"
        color: AppAppearance.warningColor
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("catalog.status.unavailable")
    }
}
