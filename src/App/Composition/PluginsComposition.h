#pragma once

class DashboardViewModel;
class PluginListViewModel;
class PluginsPageViewModel;
class QObject;

// The one plugin list of the window, for the pages that list or install
// plugins. It says nothing itself: the page that uses it tells the outcome.
PluginListViewModel *makePluginList(DashboardViewModel *dashboard, QObject *owner);
// The plugins page keeps its own plugin list; leaving the tab starts the page
// afresh, so the next visit shows Recommend, no search and a new list.
PluginsPageViewModel *makePluginsPage(DashboardViewModel *dashboard, QObject *owner);
