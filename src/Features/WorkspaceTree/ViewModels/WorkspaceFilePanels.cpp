/*
 * Groups the two panels under one QObject parent.
 */
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"

#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"

WorkspaceFilePanels::WorkspaceFilePanels(WorkspaceFilePanelViewModel *outputs, ProjectFilesPanelViewModel *projectFiles,
                                         QObject *parent)
    : QObject(parent)
    , m_outputs(outputs)
    , m_projectFiles(projectFiles)
{
    // Both pointers must be non-null; from here on the panels are deleted together with this
    // object.
    m_outputs->setParent(this);
    m_projectFiles->setParent(this);
}
