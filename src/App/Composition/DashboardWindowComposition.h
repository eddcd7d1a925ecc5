#pragma once

#include "App/Composition/DashboardWindow.h"
#include "Features/Dashboard/SessionDetails/SessionDetailsPanelModel.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"

class AppSettingsManager;
class OrvaneService;
class QObject;

// The main window's objects, built here in the order they need each other:
// the gateway client, the chat selection and composer first, then the
// dashboard and its chat controller, then what runs over the dashboard's
// notices: the model table, budgets, the installed skills, the window state,
// the agent settings and catalogue, the collaboration host, the rewind, the
// chat timeline, the session details panel and the sidebar's state, actions
// and view state. The pages' compositions take
// their parts from what it returns.
DashboardWindow makeDashboardWindow(OrvaneService *service, AppSettingsManager *settings, QObject *parent);

// What the sidebar's state, its actions and the session details panel take of the window.
DashboardSidebarState::Sources sidebarStateSources(const DashboardWindow &window);
DashboardSidebarActions::Targets sidebarActionTargets(const DashboardWindow &window);
SessionDetailsPanelModel::Sources sessionDetailsSources(const DashboardWindow &window);
