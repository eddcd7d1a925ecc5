import QtQuick
import Zorvath.Features.CatalogKit
import Zorvath.Features.Plugins

// The open plugin's card over the dimmed page. A click beside
// the card closes it only while no install or action runs.
CatalogDetailOverlay {
    id: root

    required property PluginsPageViewModel page

    readonly property PluginDetailCardViewModel card: root.page.detailCard

    objectName: "pluginDetailOverlay"
    detailCard: root.card
    isDismissDisabled: !root.card.canDismissByBackdrop
    insertionDuration: 260
    // qmllint disable unqualified
    // The sheet reads this overlay's card.
    sheet: Component {
        PluginCatalogDetailSheet {
            card: root.card
        }
    }
    // qmllint enable unqualified
}
