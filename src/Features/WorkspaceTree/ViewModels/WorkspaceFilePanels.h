/*
 * Gives QML one object from which both file panels can be reached.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough here because the class only holds and returns pointers.
class ProjectFilesPanelViewModel;
class WorkspaceFilePanelViewModel;
// The code moc generates needs the full types for the pointer properties.
Q_MOC_INCLUDE("Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h")
Q_MOC_INCLUDE("Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h")

// The inspector's two file panels over the same folder: the outputs browser
// and the whole project tree.
class WorkspaceFilePanels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(WorkspaceFilePanelViewModel *outputs READ outputs CONSTANT)
    Q_PROPERTY(ProjectFilesPanelViewModel *projectFiles READ projectFiles CONSTANT)

public:
    WorkspaceFilePanels(WorkspaceFilePanelViewModel *outputs, ProjectFilesPanelViewModel *projectFiles,
                        QObject *parent = nullptr);

    WorkspaceFilePanelViewModel *outputs() const { return m_outputs; }
    ProjectFilesPanelViewModel *projectFiles() const { return m_projectFiles; }

private:
    // Set once in the constructor, which is why the properties can be CONSTANT; the panels belong
    // to this object as its QObject children.
    WorkspaceFilePanelViewModel *m_outputs;
    ProjectFilesPanelViewModel *m_projectFiles;
};
