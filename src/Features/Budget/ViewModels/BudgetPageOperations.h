#pragma once

#include "Shared/Models/AgentOption.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

// What the budget page runs through its host, which evaluates the budgets
// the whole window shows.
struct BudgetPageOperations
{
    // Evaluates every enabled rule over freshly loaded sessions.
    std::function<QCoro::Task<>()> refresh;
    // The service's rules changed: the host publishes them again.
    std::function<void()> publishRules;
    // The agents a rule may be for, freshly loaded.
    std::function<QList<AgentOption>()> loadAgents;
};
