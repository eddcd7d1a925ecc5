pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// The agents as cards, three to a row, with the expanded agent's panel
// directly under its row.
ColumnLayout {
    id: root

    required property SubAgentsPageModel page
    required property bool isPerformingAction

    signal toggle(string agentId)
    signal deleteAgent(string agentId)
    signal openWorkspace()
    signal modelChanged(string model)
    signal fileSaveRequested(string fileName)

    // The panel under the expanded row, for the page to scroll to.
    readonly property Item detailPanel: {
        for (let row = 0; row < rows.count; ++row) {
            const item = rows.itemAt(row) as CardRow
            if (item && item.panel)
                return item.panel
        }
        return null
    }

    spacing: Units.spacingM

    Repeater {
        id: rows
        model: root.page.cardRowCount
        delegate: CardRow {
            page: root.page
            isPerformingAction: root.isPerformingAction
            onToggle: agentId => root.toggle(agentId)
            onDeleteAgent: agentId => root.deleteAgent(agentId)
            onOpenWorkspace: root.openWorkspace()
            onModelChanged: model => root.modelChanged(model)
            onFileSaveRequested: fileName => root.fileSaveRequested(fileName)
        }
    }

    component CardRow: ColumnLayout {
        id: cardRow
        required property int index
        required property SubAgentsPageModel page
        required property bool isPerformingAction
        readonly property Item panel: panels.count > 0 ? panels.itemAt(0) : null

        signal toggle(string agentId)
        signal deleteAgent(string agentId)
        signal openWorkspace()
        signal modelChanged(string model)
        signal fileSaveRequested(string fileName)

        Layout.fillWidth: true
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM
            Repeater {
                id: cards
                model: SubAgentRowProxyModel {
                    sourceModel: cardRow.page.agents
                    row: cardRow.index
                }
                delegate: AgentSummaryCard {
                    id: card
                    isSelected: cardRow.page.viewModel.expandedAgent === card.agentId
                    isPerformingAction: cardRow.isPerformingAction
                    onToggle: cardRow.toggle(card.agentId)
                    onDeleteConfirmed: cardRow.deleteAgent(card.agentId)
                }
            }
            // Empty thirds keep every card one third wide, also in the last row.
            Repeater {
                model: 3 - cards.count
                delegate: Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                }
            }
        }

        Repeater {
            id: panels
            model: cardRow.page.expandedRow === cardRow.index ? [cardRow.page.viewModel.expandedAgent] : []
            delegate: AgentDetailPanel {
                id: panel
                required property string modelData
                objectName: "detail-" + panel.modelData
                editor: cardRow.page.detail
                onClose: cardRow.toggle(panel.modelData)
                onOpenWorkspace: cardRow.openWorkspace()
                onModelChanged: model => cardRow.modelChanged(model)
                onFileSaveRequested: fileName => cardRow.fileSaveRequested(fileName)
            }
        }
    }
}
