pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// One division of the overview: its title row and a grid of cards, as many
// columns of 180 to 220 points as the width allows.
Column {
    id: root

    required property MarketplaceViewModel viewModel
    required property string division
    required property string title
    required property string emoji
    required property int agentCount

    readonly property int columnCount: Math.max(1, Math.floor((width + Units.spacingM) / (180 + Units.spacingM)))
    readonly property real cellWidth: Math.min(220, (width - (columnCount - 1) * Units.spacingM) / columnCount)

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
        anchors.horizontalCenter: parent.horizontalCenter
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
