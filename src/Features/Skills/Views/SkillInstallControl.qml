import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit
import Zorvath.Localization

// The amber install button of a skill's catalog row; while that very skill
// installs, a plain note.
CatalogInstallControl {
    id: root

    objectName: "skillInstallControl"
    symbolColor: CatalogActionPalette.amber
    fillColor: Qt.alpha(CatalogActionPalette.amber, AppAppearance.isDark ? (root.rowHovered ? 0.24 : 0.16)
                                                                          : (root.rowHovered ? 0.17 : 0.11))
    borderColor: Qt.alpha(CatalogActionPalette.copper, root.rowHovered ? 0.44 : 0.24)

    Text {
        objectName: "installingText"
        anchors.centerIn: parent
        text: I18n.t("catalog.action.installing")
        font.pixelSize: Units.fontSmall
        color: AppAppearance.secondaryLabelColor
    }
}
