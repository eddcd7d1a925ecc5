#pragma once

#include "Core/Command/ShellResult.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// What the channel operations run through their host: the core's command
// lines, the path of its configuration file, the window's busy mark and
// notices, and the installed plugins the add-channel sheet checks.
struct ChannelsPageOperations
{
    // Runs a core command line; an empty result when no service is there.
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    std::function<QString()> configPath;
    std::function<void(bool busy)> setBusy;
    std::function<void(const QString &message)> showError;
    std::function<void(const QString &message)> showSuccess;
    std::function<QCoro::Task<>()> loadPlugins;
    std::function<QList<PluginInfo>()> installedPlugins;
    // A package the core installs; the add-channel sheet reads the outcome from the list.
    std::function<QCoro::Task<>(QString spec)> installPlugin;
    std::function<QCoro::Task<>()> installWeixinPlugin;
};
