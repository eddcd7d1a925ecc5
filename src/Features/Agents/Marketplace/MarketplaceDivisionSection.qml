pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// One division of the overview: its title row and a grid of cards, as many
// leading-aligned columns of 240 to 280 points as the width allows.
Column {
    id: root

    required property MarketplaceViewModel viewModel
    required property string division
    required property string title
    required property string emoji
    required property int agentCount

    // Cards wide enough for an agent's whole name, as many to a row as fit.
    readonly property int minimumCellWidth: 240
    readonly property int columnCount: Math.max(1, Math.floor((width + Units.spacingM) / (minimumCellWidth + Units.spacingM)))
    readonly property real cellWidth: Math.min(280, (width - (columnCount - 1) * Units.spacingM) / columnCount)

    spacing: 10

    RowLayout {
        x: Units.spacingXS
        spacing: 6

        Text {
            text: root.emoji
            font.pixelSize: Units.iconM
        }
        Text {
            objectName: "divisionTitle"
            text: root.title
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        Text {
            text: qsTr("(%1)").arg(root.agentCount)
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
    }

    Grid {
        columns: root.columnCount
        columnSpacing: Units.spacingM
        rowSpacing: Units.spacingM

        Repeater {
            model: MarketplaceAgentProxyModel {
                sourceModel: root.viewModel.agents
                division: root.division
                searchText: root.viewModel.searchText
            }
            delegate: AgentCard {
                width: root.cellWidth
                viewModel: root.viewModel
            }
        }
    }
}
