#pragma once

#include "Features/Channels/ViewModels/ChannelsPageOperations.h"

class ChannelsPageViewModel;
class PluginListViewModel;
class QObject;

// The one channel list, shown by the channels and status pages. `operations`
// come with the core's commands and the busy mark; the configuration file and
// the plugins a channel needs (from the window's plugin list) are filled here.
ChannelsPageViewModel *makeChannelsPage(ChannelsPageOperations operations, PluginListViewModel *plugins,
                                        QObject *owner);
