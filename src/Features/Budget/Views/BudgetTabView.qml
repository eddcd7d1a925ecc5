import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Budget

// The budget page of the main window and of the settings: the usage
// overview, the agent budgets and the rules. Each time it is shown it starts
// one budget refresh; there is no timer.
SmoothScrollView {
    id: root

    required property BudgetPageViewModel page

    objectName: "budgetTabView"

    Component.onCompleted: root.page.refreshBudgets()

    ColumnLayout {
        x: Units.spacingXL
        y: Units.spacingXL
        width: root.width - 2 * Units.spacingXL
        spacing: Units.spacingL

        BudgetOverviewSection {
            Layout.fillWidth: true
            page: root.page
        }
        AgentBudgetListSection {
            Layout.fillWidth: true
            page: root.page
        }
        BudgetRulesSection {
            Layout.fillWidth: true
            page: root.page
        }
    }
}
