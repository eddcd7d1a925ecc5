#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// What the status page runs through the dashboard: the service controls,
// each reporting its own outcome, and the loads behind the cards.
struct StatusPageOperations
{
    std::function<QCoro::Task<>()> startService;
    std::function<QCoro::Task<>()> stopService;
    std::function<QCoro::Task<>()> restartService;
    // True when the repair failed in a way the emergency repair may mend.
    std::function<QCoro::Task<bool>()> safeRepairService;
    std::function<QCoro::Task<>()> forceRepairService;
    // The sessions summary, the channel list and the job list, loaded together.
    std::function<QCoro::Task<>()> loadCards;
    std::function<QCoro::Task<>()> loadBudgets;
};
