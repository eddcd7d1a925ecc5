#pragma once

#include "Core/Command/CoreCommandOperations.h"

class ChannelsPageViewModel;
class DashboardViewModel;
class PluginListViewModel;
class QObject;

// The one channel list, shown by the channels and status pages; the plugins
// a channel needs come from the window's plugin list.
ChannelsPageViewModel *makeChannelsPage(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                        PluginListViewModel *plugins, QObject *owner);
