#pragma once

#include "Core/Command/CoreCommandOperations.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the settings form runs through its host: the window's busy mark and
// notices, and the reloads that follow a save.
struct ProviderSettingsFormOperations
{
    std::function<void(bool)> setPerformingAction;
    // The save's notices.
    CoreCommandOperations core;
    std::function<void()> reloadAgents;
    std::function<QCoro::Task<>()> loadModels;
    std::function<QCoro::Task<>()> loadModelsForSettings;
    // The model pick lists again, from the form's provider choice.
    std::function<void()> refreshAvailableModels;
    std::function<bool()> isServiceRunning;
    std::function<QCoro::Task<>()> restartService;
};
