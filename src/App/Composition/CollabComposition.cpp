#include "App/Composition/CollabComposition.h"

#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"

CollabPanelViewModel *makeCollabPanel(CollabEngineHost *collab, DashboardWindowState *window, QObject *owner)
{
    CollabPanelOperations operations;
    operations.collapse = [window] { window->setCollabPanelCollapsed(true); };
    operations.close = [window] { window->setShowCollabPanel(false); };
    auto *panel = new CollabPanelViewModel(std::move(operations), owner);
    panel->follow(collab->engine());
    QObject::connect(window, &DashboardWindowState::collabPanelChanged, panel,
                     [collab, panel] { panel->follow(collab->engine()); });
    return panel;
}
