import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Plugins

// The open plugin's card over the dimmed page. A click beside
// the card closes it only while no install or action runs.
DashboardModalOverlay {
    id: root

    required property PluginsPageViewModel page

    readonly property PluginDetailCardViewModel card: root.page.detailCard

    objectName: "pluginDetailOverlay"
    isPresented: root.card.isPresented
    isDismissDisabled: !root.card.canDismissByBackdrop
    // The card springs in, slightly past its size and back.
    insertionDuration: 260
    insertionEasing: Easing.OutBack
    onDismiss: root.card.close()

    Item {
        implicitWidth: sheet.implicitWidth
        implicitHeight: sheet.implicitHeight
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
            id: cardFace
            anchors.fill: parent
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.16 : 0.08)
        }
        PluginCatalogDetailSheet {
            id: sheet
            anchors.fill: parent
            card: root.card
        }
    }
}
