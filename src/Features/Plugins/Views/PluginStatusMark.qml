import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// Whether an installed plugin is loaded or disabled.
Item {
    id: root

    required property bool isEnabled

    objectName: "pluginStatusMark"
    implicitWidth: Units.iconXL
    implicitHeight: Units.iconXL

    SymbolIcon {
        anchors.centerIn: parent
        width: 15
        height: 15
        name: root.isEnabled ? "checkmark" : "minus.circle.fill"
        color: root.isEnabled ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: root.isEnabled ? I18n.t("catalog.status.loaded") : I18n.t("catalog.status.disabled")
    }
}
