import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// The "AgentsMarket" page of the main window: always the catalogue overview.
// The detail page of an entry lies in the window's modal overlay instead.
Rectangle {
    id: root

    required property MarketplaceViewModel page

    objectName: "marketplacePage"
    color: AppAppearance.windowBackgroundColor

    MarketplaceOverviewView {
        anchors.fill: parent
        viewModel: root.page
    }
}
