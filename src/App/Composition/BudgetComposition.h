#pragma once

class BudgetPageViewModel;
class DashboardViewModel;
class QObject;

// The budgets page over the window's one budget service and its snapshots.
BudgetPageViewModel *makeBudgetPage(DashboardViewModel *dashboard, QObject *owner);
