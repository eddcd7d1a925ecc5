#pragma once

#include "Shared/Models/AgentOption.h"

#include <functional>

class BudgetMonitor;
class BudgetPageViewModel;
class QObject;

// The budgets page over the window's budgets; `loadAgents` lists the agents
// a rule may name, freshly loaded.
BudgetPageViewModel *makeBudgetPage(BudgetMonitor *budgets, std::function<QList<AgentOption>()> loadAgents,
                                    QObject *owner);
