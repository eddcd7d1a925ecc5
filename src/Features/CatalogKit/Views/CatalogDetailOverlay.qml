import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit

// An entry's card over the dimmed page, springing in slightly past its size
// and back; the kind gives the card's sheet.
DashboardModalOverlay {
    id: root

    required property CatalogDetailCardViewModel detailCard
    required property Component sheet

    isPresented: root.detailCard.isPresented
    insertionEasing: Easing.OutBack
    onDismiss: root.detailCard.close()

    Item {
        implicitWidth: sheetLoader.implicitWidth
        implicitHeight: sheetLoader.implicitHeight
        width: implicitWidth
        height: implicitHeight

        // A soft shadow 18 below the card: rings of falling strength.
        Repeater {
            model: 6
            delegate: Rectangle {
                required property int index
                x: -index * 4
                y: 18 - index * 4
                width: parent.width + 2 * index * 4
                height: parent.height + 2 * index * 4
                radius: Units.radiusL + index * 4
                color: AppAppearance.fixedBlack((AppAppearance.isDark ? 0.45 : 0.18) / 6 * (1 - index / 6))
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.16 : 0.08)
        }
        Loader {
            id: sheetLoader
            anchors.fill: parent
            sourceComponent: root.sheet
        }
    }
}
