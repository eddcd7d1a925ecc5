#pragma once

#include "Shared/Models/PresetModel.h"
#include "Shared/Models/SessionsSummary.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

// What the budgets read of their host: the core's sessions freshly loaded,
// the configured models (for prices) and the key billing fetched after each
// refresh.
struct BudgetMonitorOperations
{
    std::function<QCoro::Task<std::optional<SessionsSummary>>()> loadSessionsSummary;
    std::function<QList<PresetModel>()> configuredModels;
    std::function<QCoro::Task<>()> refreshBilling;
};
