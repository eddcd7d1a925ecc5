#pragma once

#include "Core/Command/CoreCommandOperations.h"

class ChannelsPageViewModel;
class DashboardViewModel;
class PluginListViewModel;
class QObject;

// The one channel list, shown by the channels and status pages, over the
// core's commands and the window's busy mark; the configuration file and the
// plugins a channel needs (from the window's plugin list) are filled here.
ChannelsPageViewModel *makeChannelsPage(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                        PluginListViewModel *plugins, QObject *owner);
