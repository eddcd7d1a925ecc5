#pragma once

#include "Features/WorkspaceTree/Models/DepthItem.h"
#include "Features/WorkspaceTree/Models/WorkspaceTreeFilter.h"
#include "Features/WorkspaceTree/Services/WorkspaceTreeSnapshot.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTreeModel.h"

#include <QCoro/QCoroTask>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// An editable file tree over one root folder: open folders, a name search,
// the open file's mark, and the edits of its rows (new file or folder,
// rename, cut, copy, paste, delete) with its own clipboard. The rows are read
// again on a worker thread whenever something changes them: an edit, a
// folder opened or closed, a new root, the tree coming on screen, or another
// program changing an open folder.
class WorkspaceFileTree : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its panel's view model")
    Q_PROPERTY(WorkspaceFileTreeModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString rootPath READ rootPath NOTIFY rootPathChanged)
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectedFilePathChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isSearchActive READ isSearchActive NOTIFY searchTextChanged)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY listed)
    Q_PROPERTY(int refreshTrigger READ refreshTrigger NOTIFY refreshTriggerChanged)
    Q_PROPERTY(QString renamingPath READ renamingPath NOTIFY editChanged)
    Q_PROPERTY(QString renamingText READ renamingText WRITE setRenamingText NOTIFY editChanged)
    Q_PROPERTY(QString newItemParent READ newItemParent NOTIFY editChanged)
    Q_PROPERTY(bool newItemIsFolder READ newItemIsFolder NOTIFY editChanged)
    Q_PROPERTY(QString newItemName READ newItemName WRITE setNewItemName NOTIFY editChanged)
    Q_PROPERTY(QString clipboardPath READ clipboardPath NOTIFY clipboardChanged)
    Q_PROPERTY(bool clipboardIsCut READ clipboardIsCut NOTIFY clipboardChanged)
    Q_PROPERTY(QString deleteConfirmPath READ deleteConfirmPath NOTIFY deleteConfirmPathChanged)
    Q_PROPERTY(QString deleteConfirmName READ deleteConfirmName NOTIFY deleteConfirmPathChanged)

public:
    explicit WorkspaceFileTree(QObject *parent = nullptr);

    // Configuration by the panel that wraps the tree.
    void setFilter(WorkspaceTreeFilter filter);
    void setSearchDepthLimit(std::optional<int> limit) { m_searchDepthLimit = limit; }
    void setExpandRootOnAppear(bool expand) { m_expandRootOnAppear = expand; }
    // A new root closes every folder and ends every edit and the clipboard.
    void setRootPath(const QString &rootPath);
    void setSelectedFilePath(const QString &path);
    void setEditingFileDirty(bool dirty);

    WorkspaceFileTreeModel *rows() const { return m_rows; }
    QString rootPath() const { return m_rootPath; }
    QString selectedFilePath() const { return m_selectedFilePath; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isSearchActive() const;
    bool hasEntries() const;
    int refreshTrigger() const { return m_refreshTrigger; }
    const QSet<QString> &expandedFolders() const { return m_expandedFolders; }
    QString renamingPath() const { return m_renamingPath; }
    QString renamingText() const { return m_renamingText; }
    void setRenamingText(const QString &text);
    QString newItemParent() const { return m_newItemParent; }
    bool newItemIsFolder() const { return m_newItemIsFolder; }
    QString newItemName() const { return m_newItemName; }
    void setNewItemName(const QString &name);
    QString clipboardPath() const { return m_clipboardPath; }
    bool clipboardIsCut() const { return m_clipboardIsCut; }
    QString deleteConfirmPath() const { return m_deleteConfirmPath; }
    QString deleteConfirmName() const;

    // The tree came on screen.
    Q_INVOKABLE void shown();
    // Opens the folders down to the selected file and ends a search.
    Q_INVOKABLE void revealSelectedFile();
    // A row was clicked.
    Q_INVOKABLE void activate(const QString &path, bool isDirectory);
    Q_INVOKABLE void expandAncestors(const QString &path);

    // The edits of a row's menu. A new item goes into the row's folder, or
    // the folder holding the row's file.
    Q_INVOKABLE void beginNewItem(const QString &rowPath, bool rowIsDirectory, bool wantsFolder);
    Q_INVOKABLE void performNewItem(const QString &typedName);
    Q_INVOKABLE void cancelNewItem();
    Q_INVOKABLE void beginRename(const QString &path);
    Q_INVOKABLE void performRename(const QString &path, const QString &typedName);
    Q_INVOKABLE void cancelRename();
    Q_INVOKABLE void cut(const QString &path);
    Q_INVOKABLE void copy(const QString &path);
    Q_INVOKABLE void performPaste(const QString &folder);
    Q_INVOKABLE void requestDelete(const QString &path);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    void performDelete(const QString &path);

Q_SIGNALS:
    void rootPathChanged();
    void selectedFilePathChanged();
    void searchTextChanged();
    void refreshTriggerChanged();
    void editChanged();
    void clipboardChanged();
    void deleteConfirmPathChanged();
    // The rows show the disk as it was at the latest change.
    void listed();
    // A file row was activated, or the open file moved to this path.
    void openFileRequested(const QString &path);
    // The open file was deleted.
    void closeSelectedFileRequested();

private:
    void refresh();
    void relistSoon();
    QCoro::Task<> relist();
    WorkspaceTreeSnapshot snapshot() const;
    void watchShownFolders();
    void updateMarks();
    void setSelectedAndOpen(const QString &path);
    void setClipboard(const QString &path, bool isCut);

    WorkspaceFileTreeModel *m_rows;
    QFileSystemWatcher m_watcher;
    QTimer m_changeDebounce;
    WorkspaceTreeFilter m_filter;
    std::optional<int> m_searchDepthLimit;
    bool m_expandRootOnAppear = false;
    QString m_rootPath;
    QString m_selectedFilePath;
    bool m_editingFileDirty = false;
    QString m_searchText;
    QSet<QString> m_expandedFolders;
    QString m_renamingPath;
    QString m_renamingText;
    QString m_newItemParent;
    bool m_newItemIsFolder = false;
    QString m_newItemName;
    QString m_clipboardPath;
    bool m_clipboardIsCut = false;
    QString m_deleteConfirmPath;
    int m_refreshTrigger = 0;
    quint64 m_listingGeneration = 0;
};
