import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization

// The amber install button of a catalog row; while that very skill installs,
// a note that takes no clicks. Its face follows the row's hover.
AbstractButton {
    id: root

    required property bool isInstalling
    required property bool rowHovered

    objectName: "skillInstallControl"
    implicitWidth: root.isInstalling ? 74 : 28
    implicitHeight: 28
    enabled: !root.isInstalling
    padding: 0

    contentItem: Item {
        Text {
            objectName: "installingText"
            anchors.centerIn: parent
            visible: root.isInstalling
            text: I18n.t("catalog.action.installing")
            font.pixelSize: Units.fontSmall
            color: AppAppearance.secondaryLabelColor
        }
        SymbolIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            visible: !root.isInstalling
            name: "plus"
            color: CatalogActionPalette.amber
        }
    }

    background: Rectangle {
        visible: !root.isInstalling
        radius: 7
        color: Qt.alpha(CatalogActionPalette.amber, AppAppearance.isDark ? (root.rowHovered ? 0.24 : 0.16)
                                                                          : (root.rowHovered ? 0.17 : 0.11))
        border.width: 1
        border.color: Qt.alpha(CatalogActionPalette.copper, root.rowHovered ? 0.44 : 0.24)
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: I18n.t("catalog.action.install")
    }
}
