#pragma once

class CollabEngineHost;
class CollabPanelViewModel;
class DashboardWindowState;
class QObject;

// The collaboration panel follows the window's engine, which is made on the
// first commander message that needs it, before the panel is shown.
CollabPanelViewModel *makeCollabPanel(CollabEngineHost *collab, DashboardWindowState *window, QObject *owner);
