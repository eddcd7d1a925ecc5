#pragma once

#include "Core/Command/CoreCommandOperations.h"

class PluginListViewModel;
class PluginsPageViewModel;
class QObject;

// The one plugin list of the window, for the pages that list or install
// plugins. It says nothing itself: the page that uses it tells the outcome.
PluginListViewModel *makePluginList(const CoreCommandOperations &core, QObject *owner);
// The plugins page keeps its own plugin list; its view tells it when it
// shows and when it goes, and going starts it afresh.
PluginsPageViewModel *makePluginsPage(const CoreCommandOperations &core, QObject *owner);
