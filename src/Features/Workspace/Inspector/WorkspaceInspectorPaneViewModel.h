/*
 * Holds the state of the detail area and gives it to QML as read-only properties and a few
 * invokable calls. The mode is kept three times: the target changes as soon as a change is asked
 * for, the rendered one says what to draw meanwhile, and the detail mode follows when the change
 * settles. The width likewise has a visual value for layout and a committed one reported to the
 * host. The layout properties share detailChanged, so one emission refreshes them together, and
 * effects outside the class go through the injected operations.
 */
#pragma once

#include "Features/Workspace/Inspector/QVXFilePreviewRequest.h"
#include "Features/Workspace/Inspector/WorkspaceDetailMode.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorContentSplit.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneOperations.h"
#include "Features/WorkspaceTree/Models/WorkspaceSidebarRoot.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class InspectorBus;

// The inspector pane's detail area: the outputs list alone, the project tree
// beside it, or one file over the list or alone. Opening detail content asks
// the split view for `editorWidth` more; the mode and the width settle 0.3 s
// later, and only the latest change settles.
class WorkspaceInspectorPaneViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's workspace inspector")
    Q_PROPERTY(DetailKind renderedDetailKind READ renderedDetailKind NOTIFY detailChanged)
    Q_PROPERTY(QString renderedPreviewPath READ renderedPreviewPath NOTIFY detailChanged)
    Q_PROPERTY(bool isTreeVisibleWithPreview READ isTreeVisibleWithPreview NOTIFY detailChanged)
    Q_PROPERTY(bool isProjectFilesVisible READ isProjectFilesVisible NOTIFY detailChanged)
    Q_PROPERTY(bool showsHeader READ showsHeader NOTIFY detailChanged)
    Q_PROPERTY(double visualDetailWidth READ visualDetailWidth NOTIFY detailChanged)
    Q_PROPERTY(double browserWidth READ browserWidth NOTIFY detailChanged)
    Q_PROPERTY(QString editingFilePath READ editingFilePath NOTIFY editingFileChanged)
    Q_PROPERTY(bool editingFileDirty READ editingFileDirty NOTIFY editingFileDirtyChanged)

public:
    // renderedDetailKind() casts WorkspaceDetailMode::Kind to this type, so both must list the
    // same kinds in the same order.
    enum class DetailKind { None, FilePreview, ProjectTree };
    Q_ENUM(DetailKind)

    static constexpr std::chrono::milliseconds settleDelay{300};
    static constexpr double defaultBrowserWidth = 280;
    static constexpr double defaultEditorWidth = 480;

    // `exists` and `after` have no default and are called unchecked, so `operations` must supply
    // both; calling an empty std::function throws.
    WorkspaceInspectorPaneViewModel(WorkspaceInspectorPaneOperations operations, InspectorBus *bus,
                                    QObject *parent = nullptr);

    // A new folder leaves any detail at once.
    void setRoot(const WorkspaceSidebarRoot &root);
    WorkspaceSidebarRoot root() const { return m_root; }
    double browserWidth() const { return m_browserWidth; }
    void setBrowserWidth(double width);
    double editorWidth() const { return m_editorWidth; }
    // Replaces the width request given at construction; `animate` must be callable, as it is not
    // checked before use.
    void setAnimateSidebarWidth(std::function<void(double)> animate);

    WorkspaceDetailMode detailMode() const { return m_detailMode; }
    WorkspaceDetailMode targetDetailMode() const { return m_targetDetailMode; }
    WorkspaceDetailMode renderedDetailMode() const { return m_renderedDetailMode; }
    WorkspaceDetailMode previewReturnMode() const { return m_previewReturnMode; }
    PreviewDismissal previewDismissal() const { return m_previewDismissal; }
    double visualDetailWidth() const { return m_visualDetailWidth; }
    double committedDetailWidth() const { return m_committedDetailWidth; }
    qint64 detailAnimationGeneration() const { return m_detailAnimationGeneration; }
    int treeRevealToken() const { return m_treeRevealToken; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString editingFilePath() const { return m_editingFilePath; }
    bool editingFileDirty() const { return m_editingFileDirty; }
    void setEditingFileDirty(bool dirty);
    bool isTreeVisibleWithPreview() const { return m_isTreeVisibleWithPreview; }

    DetailKind renderedDetailKind() const { return DetailKind(m_renderedDetailMode.kind); }
    // Empty unless a file preview is rendered.
    QString renderedPreviewPath() const { return m_renderedDetailMode.path; }
    bool isProjectFilesVisible() const;
    bool isChainedPreviewOpen() const;
    // The header is hidden only for a file shown alone.
    bool showsHeader() const { return !(m_renderedDetailMode.isFilePreview() && !m_isTreeVisibleWithPreview); }
    // Show in files is offered only for a file under the root.
    bool isUnderRoot(const QString &path) const;

    // The side-by-side widths for a pane `width` wide; the view passes the
    // pane's own widths so its binding follows them.
    Q_INVOKABLE WorkspaceInspectorContentSplit contentSplit(double width, double browserWidth,
                                                          double visualDetailWidth) const;
    Q_INVOKABLE double listHeightUnderPreview(double height) const;

    // The pane came on screen: report the width and take a waiting request.
    Q_INVOKABLE void paneAppeared();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void toggleWorkspaceProjectFiles();
    Q_INVOKABLE void closeWorkspacePreview();
    Q_INVOKABLE void showInFiles();
    // `hideTree` shows the file alone; without it, a FileList dismissal returns to the tree if
    // that was visible at opening.
    void openWorkspaceFile(const QString &path, bool hideTree, PreviewDismissal dismissal);
    void handleFilePreviewRequest(const QVXFilePreviewRequest &request);
    // Either way a pending settle is dropped; without animation the cleared state is in place on
    // return.
    void clearWorkspaceDetail(bool animated);
    // The completion runs when the change settles, and not at all if a later change takes over.
    void requestWorkspaceDetail(const WorkspaceDetailMode &mode, std::function<void()> completion = {});
    // A negative width counts as 0, which closes the column.
    void animateDetailWidth(double width, std::function<void()> completion = {});

Q_SIGNALS:
    void detailChanged();
    void editingFileChanged();
    void editingFileDirtyChanged();
    void searchTextChanged();
    void treeRevealTokenChanged();

private:
    void setEditingFilePath(const QString &path);
    void takePendingRequest();

    WorkspaceInspectorPaneOperations m_operations;
    // Turns null when the bus is destroyed, which takePendingRequest() checks for.
    QPointer<InspectorBus> m_bus;
    WorkspaceSidebarRoot m_root;
    double m_browserWidth = defaultBrowserWidth;
    double m_editorWidth = defaultEditorWidth;
    QString m_editingFilePath;
    // Changes only when a change settles or the detail is cleared without animation.
    WorkspaceDetailMode m_detailMode;
    WorkspaceDetailMode m_targetDetailMode;
    // Either the project tree or nothing; closeWorkspacePreview() uses it up.
    WorkspaceDetailMode m_previewReturnMode;
    bool m_editingFileDirty = false;
    QString m_searchText;
    // Takes the full width as an opening starts and drops to 0 as a closing settles.
    double m_visualDetailWidth = 0;
    // Follows only on settling, so the host is not told of a width still in transition.
    double m_committedDetailWidth = 0;
    // Keeps the old content while a closing runs.
    WorkspaceDetailMode m_renderedDetailMode;
    qint64 m_detailAnimationGeneration = 0;
    int m_treeRevealToken = 0;
    // Set by each opening of a file, and back to FileList on closing it or on showInFiles().
    PreviewDismissal m_previewDismissal = PreviewDismissal::FileList;
    bool m_isTreeVisibleWithPreview = true;
};
