/*
 * Builds the channels page and the Weixin login it contains. The page reaches the core, the busy
 * mark, the configuration path and the plugin list through operations filled here, so it needs no
 * direct link to the dashboard. Changes of the plugin list are passed on to the page.
 */
#include "App/Composition/ChannelsComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Channels/Services/ProcessWeixinLoginChild.h"
#include "Features/Channels/ViewModels/ChannelListViewModel.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QDir>
#include <QPointer>

namespace {
// The sheet reads the outcome from the list it loads again.
QCoro::Task<> installChannelPlugin(QPointer<PluginListViewModel> plugins, QString spec)
{
    // Both parameters are taken by value so that they live in the coroutine's frame across the
    // wait. If the plugin list is already gone, the task ends without installing anything, and the
    // success flag is dropped in either case.
    if (plugins)
        co_await plugins->installPluginAndReturnSuccess(std::move(spec), false);
}

// The login's trace goes to the app's own log folder, never to a shared one.
QString weixinLoginTracePath()
{
    return QDir(HomeDirectory::appDataDirectory()).filePath(QStringLiteral("logs/weixin-login.log"));
}

WeixinChannelViewModel *makeWeixinLogin(QObject *owner)
{
    WeixinLoginOperations operations;
    operations.enrichedPath = &OrvaneService::buildEnrichedPath;
    // The child is returned as a plain pointer and is given no owner here, unlike the view model
    // below.
    operations.makeChild = [](const QString &line, const QString &pathValue) -> WeixinLoginChild * {
        return new ProcessWeixinLoginChild(line, pathValue);
    };
    operations.tracePath = &weixinLoginTracePath;
    return new WeixinChannelViewModel(std::move(operations), owner);
}
}

ChannelsPageViewModel *makeChannelsPage(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                        PluginListViewModel *plugins, QObject *owner)
{
    ChannelsPageOperations operations;
    operations.core = core;
    operations.setBusy = busyMark(dashboard);
    operations.configPath = &AppSettingsManager::defaultConfigPath;
    // These callbacks hold the plain plugins pointer, so the list has to outlive the page's use of
    // them. Only installPlugin turns it into a QPointer, when it is called.
    operations.loadPlugins = [plugins] { return plugins->loadPlugins(); };
    operations.installedPlugins = [plugins] { return plugins->plugins(); };
    operations.installPlugin = [plugins](QString spec) { return installChannelPlugin(plugins, std::move(spec)); };
    operations.installWeixinPlugin = [plugins] { return plugins->installWeixinPlugin(); };
    auto *page = new ChannelsPageViewModel(new ChannelListViewModel(owner), makeWeixinLogin(owner),
                                           std::move(operations), owner);
    QObject::connect(plugins, &PluginListViewModel::pluginsChanged, page, &ChannelsPageViewModel::pluginsChanged);
    return followPerformingAction(dashboard, page);
}
