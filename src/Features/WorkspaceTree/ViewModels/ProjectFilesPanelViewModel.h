#pragma once

#include "Features/WorkspaceTree/Models/WorkspaceSidebarRoot.h"
#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelOperations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class WorkspaceFileTree;
Q_MOC_INCLUDE("Features/WorkspaceTree/State/WorkspaceFileTree.h")

// The whole-folder browser: the inspector's folder with a header naming it, a
// filter over entry names five levels deep, and every entry but dot-names and
// tool and build folders.
class ProjectFilesPanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(WorkspaceFileTree *tree READ tree CONSTANT)
    Q_PROPERTY(QString rootDisplayName READ rootDisplayName NOTIFY rootChanged)
    Q_PROPERTY(QString rootSubtitle READ rootSubtitle NOTIFY rootChanged)
    Q_PROPERTY(bool isProjectBound READ isProjectBound NOTIFY rootChanged)

public:
    static constexpr int searchDepthLimit = 5;

    explicit ProjectFilesPanelViewModel(ProjectFilesPanelOperations operations, QObject *parent = nullptr);

    WorkspaceFileTree *tree() const { return m_tree; }

    // A new root also empties the filter.
    void setRoot(const WorkspaceSidebarRoot &root);
    WorkspaceSidebarRoot root() const { return m_root; }
    void setSelectedFilePath(const QString &path);

    // A project's name, or the agent workspace's in the app's language.
    QString rootDisplayName() const;
    // A project's folder path, or the workspace's path in a sentence.
    QString rootSubtitle() const;
    bool isProjectBound() const { return m_root.isProjectBound; }

Q_SIGNALS:
    void rootChanged();

private:
    ProjectFilesPanelOperations m_operations;
    WorkspaceFileTree *m_tree;
    WorkspaceSidebarRoot m_root;
};
