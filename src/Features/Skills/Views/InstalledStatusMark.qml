import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// Whether an installed skill is ready or its requirements are missing.
Item {
    id: root

    required property bool isReady

    objectName: "installedStatusMark"
    implicitWidth: 28
    implicitHeight: 28

    SymbolIcon {
        anchors.centerIn: parent
        width: 15
        height: 15
        name: root.isReady ? "checkmark" : "exclamationmark.circle.fill"
        color: root.isReady ? AppAppearance.labelColor : AppAppearance.warningColor
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: root.isReady ? I18n.t("catalog.status.ready") : I18n.t("catalog.status.missing")
    }
}
