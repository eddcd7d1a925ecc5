import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Budget
import Zorvath.Features.Dashboard

// The budget page of the main window and of the settings: the usage
// overview, the agent budgets and the rules. Each time it is shown it starts
// one budget refresh; there is no timer.
SmoothScrollView {
    id: root

    required property DashboardViewModel viewModel

    objectName: "budgetTabView"

    Component.onCompleted: root.viewModel.refreshBudgets()

    ColumnLayout {
        x: Units.spacingXL
        y: Units.spacingXL
        width: root.width - 2 * Units.spacingXL
        spacing: Units.spacingL

        BudgetOverviewSection {
            Layout.fillWidth: true
            viewModel: root.viewModel
        }
        AgentBudgetListSection {
            Layout.fillWidth: true
            viewModel: root.viewModel
        }
        BudgetRulesSection {
            Layout.fillWidth: true
            viewModel: root.viewModel
        }
    }
}
