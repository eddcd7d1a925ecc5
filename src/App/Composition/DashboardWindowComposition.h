#pragma once

#include "App/Composition/DashboardWindow.h"

class AppSettingsManager;
class OrvaneService;
class QObject;

// The main window's objects, built here in the order they need each other:
// the gateway client, the chat selection and composer first, then the
// dashboard with its window state and chat controller, then what runs over
// the dashboard's notices: the model table, budgets, the agent settings and
// catalogue, the collaboration host, the rewind, the chat timeline and the
// sidebar's state, actions and view state. The pages' compositions take
// their parts from what it returns.
DashboardWindow makeDashboardWindow(OrvaneService *service, AppSettingsManager *settings, QObject *parent);
