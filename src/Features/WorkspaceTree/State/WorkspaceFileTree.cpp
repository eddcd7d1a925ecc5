/*
 * Holds the state of an editable file tree and turns changes to it into fresh listings of the
 * disk. Setters and edits change the fields on the object's own thread; relist then copies them
 * into a snapshot, reads the folders on a worker thread, and passes marks and rows to the model
 * when it resumes. File edits end in refresh, so the rows show what the disk holds rather than an
 * assumed outcome. Fields must be set before relist is called, because the snapshot is taken
 * during that call.
 */
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"

#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"
#include "Platform/TextBoundaries.h"
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryListing.h"
#include "Features/WorkspaceTree/Services/WorkspaceFileOperations.h"
#include "Localization/I18n.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace WorkspacePathRules;

namespace {

// Another program's burst of writes becomes one listing.
constexpr int changeDebounceMs = 150;

} // namespace

WorkspaceFileTree::WorkspaceFileTree(QObject *parent)
    : QObject(parent)
    , m_rows(new WorkspaceFileTreeModel(this))
{
    // Without single shot the timer would go on listing every 150 ms after one change.
    m_changeDebounce.setSingleShot(true);
    m_changeDebounce.setInterval(changeDebounceMs);
    connect(&m_changeDebounce, &QTimer::timeout, this, [this] { relist(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WorkspaceFileTree::relistSoon);
}

void WorkspaceFileTree::setFilter(WorkspaceTreeFilter filter)
{
    m_filter = std::move(filter);
    relist();
}

void WorkspaceFileTree::setRootPath(const QString &rootPath)
{
    if (m_rootPath == rootPath)
        return;
    m_rootPath = rootPath;
    // Replacing the whole set drops folders opened under the old root.
    m_expandedFolders = m_expandRootOnAppear ? QSet<QString>{rootPath} : QSet<QString>{};
    m_renamingPath.clear();
    m_newItemParent.clear();
    m_deleteConfirmPath.clear();
    m_clipboardPath.clear();
    // The signals wait until all the fields are reset, so a handler never sees the new root with
    // the old edits.
    Q_EMIT rootPathChanged();
    Q_EMIT editChanged();
    Q_EMIT deleteConfirmPathChanged();
    Q_EMIT clipboardChanged();
    refresh();
}

void WorkspaceFileTree::setSelectedFilePath(const QString &path)
{
    if (m_selectedFilePath == path)
        return;
    m_selectedFilePath = path;
    // Selection changes no entries, so new marks are enough and the disk is not read.
    updateMarks();
    Q_EMIT selectedFilePathChanged();
}

void WorkspaceFileTree::setEditingFileDirty(bool dirty)
{
    m_editingFileDirty = dirty;
    updateMarks();
}

void WorkspaceFileTree::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    relist();
}

bool WorkspaceFileTree::isSearchActive() const
{
    // Tests the normalized text, so typing only spaces does not count as a search.
    return !WorkspaceDirectoryListing::normalizedSearchText(m_searchText).isEmpty();
}

bool WorkspaceFileTree::hasEntries() const
{
    const QList<DepthItem> &rows = m_rows->rows();
    // The new-item field is a row but not an entry: a folder showing nothing else still counts as
    // empty.
    return std::any_of(rows.cbegin(), rows.cend(), [](const DepthItem &row) { return !row.isNewItemMarker(); });
}

void WorkspaceFileTree::setRenamingText(const QString &text)
{
    if (m_renamingText == text)
        return;
    m_renamingText = text;
    Q_EMIT editChanged();
}

void WorkspaceFileTree::setNewItemName(const QString &name)
{
    if (m_newItemName == name)
        return;
    m_newItemName = name;
    Q_EMIT editChanged();
}

QString WorkspaceFileTree::deleteConfirmName() const
{
    return lastComponent(m_deleteConfirmPath);
}

void WorkspaceFileTree::shown()
{
    if (m_expandRootOnAppear && !m_rootPath.isEmpty())
        m_expandedFolders.insert(m_rootPath);
    relist();
}

void WorkspaceFileTree::revealSelectedFile()
{
    if (m_selectedFilePath.isEmpty() || !isSameOrInside(m_selectedFilePath, m_rootPath))
        return;
    // Clearing the search relists only if there was text, so the relist at the end is still needed
    // for the opened folders.
    setSearchText({});
    // Walks up from the file's folder: with root /r and file /r/a/b/c.txt it opens /r/a/b, /r/a
    // and /r. The parent == folder test ends the walk where a path has no higher parent.
    for (QString folder = parentPath(m_selectedFilePath); isSameOrInside(folder, m_rootPath);) {
        m_expandedFolders.insert(folder);
        const QString parent = parentPath(folder);
        if (folder == m_rootPath || parent == folder)
            break;
        folder = parent;
    }
    relist();
}

void WorkspaceFileTree::activate(const QString &path, bool isDirectory)
{
    if (!isDirectory) {
        Q_EMIT openFileRequested(path);
        return;
    }
    if (isSearchActive()) {
        // A folder clicked in search results is opened along with those above it before the search
        // ends, so it is still in view in the full tree.
        expandAncestors(path);
        setSearchText({});
        return;
    }
    // remove returns false when the folder was not open, which makes these two lines a toggle.
    if (!m_expandedFolders.remove(path))
        m_expandedFolders.insert(path);
    relist();
}

void WorkspaceFileTree::expandAncestors(const QString &path)
{
    for (QString folder = path; folder != m_rootPath && folder != QStringLiteral("/");) {
        m_expandedFolders.insert(folder);
        const QString parent = parentPath(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    m_expandedFolders.insert(m_rootPath);
    relist();
}

void WorkspaceFileTree::beginNewItem(const QString &rowPath, bool rowIsDirectory, bool wantsFolder)
{
    const QString folder = rowIsDirectory ? rowPath : parentPath(rowPath);
    m_newItemParent = folder;
    m_newItemIsFolder = wantsFolder;
    m_newItemName.clear();
    m_expandedFolders.insert(folder);
    Q_EMIT editChanged();
    // Cleared directly rather than through setSearchText, which would start a listing of its own
    // before the one in refresh.
    m_searchText.clear();
    Q_EMIT searchTextChanged();
    refresh();
}

void WorkspaceFileTree::performNewItem(const QString &typedName)
{
    // Committing ends the edit through cancelNewItem, so a second commit from the same field stops
    // here.
    if (m_newItemParent.isEmpty())
        return;
    const QString name = trimmedOfSpacesAndTabs(typedName);
    if (name.isEmpty()) {
        cancelNewItem();
        return;
    }
    // A taken name or a name reaching out of the folder changes nothing; the
    // listing that follows shows the folder as it is.
    static_cast<void>(WorkspaceFileOperations::createItem(m_newItemParent, name, m_newItemIsFolder));
    cancelNewItem();
}

void WorkspaceFileTree::cancelNewItem()
{
    m_newItemParent.clear();
    m_newItemName.clear();
    Q_EMIT editChanged();
    refresh();
}

void WorkspaceFileTree::beginRename(const QString &path)
{
    m_renamingText = lastComponent(path);
    m_renamingPath = path;
    Q_EMIT editChanged();
    refresh();
}

void WorkspaceFileTree::performRename(const QString &path, const QString &typedName)
{
    // A field that ends after its rename was cancelled (a new root, Escape) commits nothing.
    if (path != m_renamingPath)
        return;
    const QString name = trimmedOfSpacesAndTabs(typedName);
    // A blank or unchanged name leaves the disk alone and just closes the field.
    if (!name.isEmpty() && name != lastComponent(path)) {
        const auto renamed = WorkspaceFileOperations::rename(path, name);
        if (renamed && m_selectedFilePath == path)
            setSelectedAndOpen(*renamed);
    }
    cancelRename();
}

void WorkspaceFileTree::cancelRename()
{
    m_renamingPath.clear();
    Q_EMIT editChanged();
    refresh();
}

void WorkspaceFileTree::cut(const QString &path)
{
    setClipboard(path, true);
}

void WorkspaceFileTree::copy(const QString &path)
{
    setClipboard(path, false);
}

void WorkspaceFileTree::performPaste(const QString &folder)
{
    if (m_clipboardPath.isEmpty())
        return;
    if (m_clipboardIsCut) {
        const auto moved = WorkspaceFileOperations::move(m_clipboardPath, folder);
        if (moved) {
            // Moving a folder also moves an open file inside it. If /r/a ends up at /r/b/a, an
            // open /r/a/x.txt has to be followed to its new place. This needs the old clipboard
            // path, so the clipboard is emptied only afterwards.
            if (isSameOrInside(m_selectedFilePath, m_clipboardPath))
                setSelectedAndOpen(remapped(m_selectedFilePath, m_clipboardPath, *moved));
            // A cut item can be pasted once; after a failed move the clipboard stays for another
            // try. A copied item stays for more pastes.
            setClipboard({}, m_clipboardIsCut);
        }
    } else {
        static_cast<void>(WorkspaceFileOperations::copy(m_clipboardPath, folder));
    }
    m_expandedFolders.insert(folder);
    refresh();
}

void WorkspaceFileTree::requestDelete(const QString &path)
{
    m_deleteConfirmPath = path;
    Q_EMIT deleteConfirmPathChanged();
}

void WorkspaceFileTree::confirmDelete()
{
    // Copied first because cancelDelete clears the field. A second confirm then finds an empty
    // path and deletes nothing.
    const QString path = m_deleteConfirmPath;
    cancelDelete();
    if (!path.isEmpty())
        performDelete(path);
}

void WorkspaceFileTree::cancelDelete()
{
    if (m_deleteConfirmPath.isEmpty())
        return;
    m_deleteConfirmPath.clear();
    Q_EMIT deleteConfirmPathChanged();
}

void WorkspaceFileTree::performDelete(const QString &path)
{
    // What failed to go is still there: its editor and the clipboard stay.
    if (WorkspaceFileOperations::remove(path)) {
        if (isSameOrInside(m_selectedFilePath, path)) {
            setSelectedFilePath({});
            Q_EMIT closeSelectedFileRequested();
        }
        if (isSameOrInside(m_clipboardPath, path))
            setClipboard({}, m_clipboardIsCut);
    }
    refresh();
}

void WorkspaceFileTree::refresh()
{
    // Changes the counter even if the listing turns out the same, and before it has finished. A
    // plain relist, as after a watcher event, leaves the counter alone.
    ++m_refreshTrigger;
    Q_EMIT refreshTriggerChanged();
    relist();
}

void WorkspaceFileTree::relistSoon()
{
    // Starting a running timer restarts it, so the listing waits for 150 ms of quiet: changes at
    // 0, 100 and 200 ms give one listing at 350 ms.
    m_changeDebounce.start();
}

// Callers may drop the returned task, since a QCoro task starts at once and runs on without its
// handle.
QCoro::Task<> WorkspaceFileTree::relist()
{
    // Each call makes the earlier ones outdated. If listing 1 ends after listing 2 has begun, its
    // number no longer matches and its rows are dropped.
    const quint64 generation = ++m_listingGeneration;
    // The tree may be destroyed while the worker reads, so self is tested before any member is
    // touched again.
    QPointer<WorkspaceFileTree> self(this);
    // The worker gets only the copied snapshot, never this object, so the fields can change
    // meanwhile without a lock.
    auto listing = QtConcurrent::run([snapshot = snapshot()] {
        return snapshot.rootPath.isEmpty() ? QList<DepthItem>() : WorkspaceDirectoryListing(snapshot).rows();
    });
    const QList<DepthItem> rows = co_await listing;
    if (!self || generation != m_listingGeneration)
        co_return;
    // Marks go first because the model picks each line's kind from the renaming path in them.
    updateMarks();
    m_rows->setRows(rows);
    watchShownFolders();
    Q_EMIT listed();
}

WorkspaceTreeSnapshot WorkspaceFileTree::snapshot() const
{
    // The values follow the field order of WorkspaceTreeSnapshot; a field added there must be
    // placed to match here.
    return {m_rootPath,
            m_expandedFolders,
            m_newItemParent,
            WorkspaceDirectoryListing::normalizedSearchText(m_searchText),
            m_searchDepthLimit,
            m_filter,
            I18n::currentLocale()};
}

void WorkspaceFileTree::watchShownFolders()
{
    QSet<QString> wanted;
    for (const QString &folder : std::as_const(m_expandedFolders)) {
        // Open folders can lie outside the root or be gone from the disk; neither is watched.
        if (isSameOrInside(folder, m_rootPath) && QFileInfo(folder).isDir())
            wanted.insert(folder);
    }
    if (QFileInfo(m_rootPath).isDir())
        wanted.insert(m_rootPath);
    const QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString &folder : watched) {
        // Taking out what is already watched leaves only the folders to add. With A and B watched
        // and B and C wanted, A is dropped, B is kept and C is added.
        if (!wanted.remove(folder))
            gone.append(folder);
    }
    // QFileSystemWatcher prints a warning when given an empty list, hence both checks.
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    if (!wanted.isEmpty())
        m_watcher.addPaths(wanted.values());
}

void WorkspaceFileTree::updateMarks()
{
    // Cheap to call after any change, since the model ignores marks equal to its own. The order
    // follows the fields of WorkspaceFileTreeMarks.
    m_rows->setMarks({m_rootPath, m_expandedFolders, m_selectedFilePath, m_editingFileDirty, m_renamingPath,
                      isSearchActive()});
}

void WorkspaceFileTree::setSelectedAndOpen(const QString &path)
{
    // Selecting first means a listener that selects the same path again returns early.
    setSelectedFilePath(path);
    Q_EMIT openFileRequested(path);
}

void WorkspaceFileTree::setClipboard(const QString &path, bool isCut)
{
    m_clipboardPath = path;
    m_clipboardIsCut = isCut;
    Q_EMIT clipboardChanged();
}
