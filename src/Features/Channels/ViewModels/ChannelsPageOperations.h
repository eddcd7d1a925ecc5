#pragma once

#include "Core/Command/CoreCommandOperations.h"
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
    // Runs core command lines and shows their notices.
    CoreCommandOperations core;
    std::function<QString()> configPath;
    std::function<void(bool busy)> setBusy;
    std::function<QCoro::Task<>()> loadPlugins;
    std::function<QList<PluginInfo>()> installedPlugins;
    // A package the core installs; the add-channel sheet reads the outcome from the list.
    std::function<QCoro::Task<>(QString spec)> installPlugin;
    std::function<QCoro::Task<>()> installWeixinPlugin;
};
