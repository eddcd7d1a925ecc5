#pragma once

class CollabPanelViewModel;
class DashboardViewModel;
class QObject;

// The collaboration panel follows the dashboard's engine, which is made on
// the first commander message that needs it, before the panel is shown.
CollabPanelViewModel *makeCollabPanel(DashboardViewModel *dashboard, QObject *owner);
