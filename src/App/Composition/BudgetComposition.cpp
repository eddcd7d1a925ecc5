#include "App/Composition/BudgetComposition.h"

#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"

BudgetPageViewModel *makeBudgetPage(BudgetMonitor *budgets, std::function<QList<AgentOption>()> loadAgents,
                                    QObject *owner)
{
    BudgetPageOperations operations;
    operations.refresh = [budgets] { return budgets->load(); };
    operations.publishRules = [budgets] { budgets->syncRules(); };
    operations.loadAgents = std::move(loadAgents);
    auto *page = new BudgetPageViewModel(budgets->service(), std::move(operations), owner);
    const auto showSnapshots = [budgets, page] {
        page->contents()->setSnapshots(budgets->snapshots());
        page->setLoadingBudgets(budgets->isLoading());
    };
    const auto showRules = [budgets, page] { page->contents()->setRules(budgets->rules()); };
    showSnapshots();
    showRules();
    QObject::connect(budgets, &BudgetMonitor::snapshotsChanged, page, showSnapshots);
    QObject::connect(budgets, &BudgetMonitor::rulesChanged, page, showRules);
    return page;
}
