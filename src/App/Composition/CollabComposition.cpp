/*
 * Builds the collaboration panel, whose collapse and close operations write to the window state,
 * and points it at the dashboard's engine.
 */
#include "App/Composition/CollabComposition.h"

#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"

CollabPanelViewModel *makeCollabPanel(DashboardViewModel *dashboard, QObject *owner)
{
    DashboardWindowState *window = dashboard->windowState();
    CollabPanelOperations operations;
    operations.collapse = [window] { window->setCollabPanelCollapsed(true); };
    operations.close = [window] { window->setShowCollabPanel(false); };
    auto *panel = new CollabPanelViewModel(std::move(operations), owner);
    panel->follow(dashboard->collabEngine());
    // The engine may be made after the panel, so it is fetched again on each panel change;
    // follow() can therefore receive the same engine repeatedly.
    QObject::connect(window, &DashboardWindowState::collabPanelChanged, panel,
                     [dashboard, panel] { panel->follow(dashboard->collabEngine()); });
    return panel;
}
