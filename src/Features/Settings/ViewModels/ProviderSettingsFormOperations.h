#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the settings form runs through its host: the window's busy mark and
// notices, and the reloads that follow a save.
struct ProviderSettingsFormOperations
{
    std::function<void(bool)> setPerformingAction;
    std::function<void(const QString &)> showError;
    std::function<void(const QString &)> showSuccess;
    std::function<void()> reloadAgents;
    std::function<QCoro::Task<>()> loadModels;
    std::function<QCoro::Task<>()> loadModelsForSettings;
    // The model pick lists again, from the form's provider choice.
    std::function<void()> refreshAvailableModels;
    std::function<bool()> isServiceRunning;
    std::function<QCoro::Task<>()> restartService;
};
