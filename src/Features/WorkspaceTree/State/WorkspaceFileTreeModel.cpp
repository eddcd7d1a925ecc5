/*
 * Presents the tree's listed entries to QML as a flat list, with depth as a role instead of nested
 * indexes. The entries arrive through setRows and the state drawn over them through setMarks;
 * applyLines joins the two into lines, each with a kind. Most marks are looked up when data is
 * read and need only a change signal, while the renaming path decides a line's kind and so
 * rebuilds the lines.
 */
#include "Features/WorkspaceTree/State/WorkspaceFileTreeModel.h"

#include "Features/WorkspaceTree/Models/WorkspaceFileIconName.h"
#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

WorkspaceFileTreeModel::WorkspaceFileTreeModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int WorkspaceFileTreeModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WorkspaceFileTreeModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line &line = m_rows.at(index.row());
    const DepthItem &row = line.row;
    const FileItem &item = row.item;
    switch (role) {
    case KindRole: return int(line.kind);
    case NameRole: return item.name;
    case PathRole: return item.path;
    case IsDirectoryRole: return item.isDirectory;
    case DepthRole: return row.depth;
    case IsExpandedRole: return m_marks.expandedFolders.contains(item.path);
    case IsSelectedRole: return item.path == m_marks.selectedFilePath;
    case IsDirtyRole: return m_marks.editingFileDirty && item.path == m_marks.selectedFilePath;
    case RelativePathRole: return relativePathOf(item);
    // Folders get an empty icon name.
    case IconNameRole: return item.isDirectory ? QString() : workspaceFileIconName(item.name);
    default: return {};
    }
}

QHash<int, QByteArray> WorkspaceFileTreeModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {NameRole, "name"},
        {PathRole, "path"},
        {IsDirectoryRole, "isDirectory"},
        {DepthRole, "depth"},
        {IsExpandedRole, "isExpanded"},
        {IsSelectedRole, "isSelected"},
        {IsDirtyRole, "isDirty"},
        {RelativePathRole, "relativePath"},
        {IconNameRole, "iconName"},
    };
}

void WorkspaceFileTreeModel::setRows(const QList<DepthItem> &rows)
{
    // The entries are kept apart from the lines so that setMarks can rebuild the lines without a
    // new listing.
    m_source = rows;
    applyLines();
}

void WorkspaceFileTreeModel::setMarks(const WorkspaceFileTreeMarks &marks)
{
    if (m_marks == marks)
        return;
    const bool renamingChanged = m_marks.renamingPath != marks.renamingPath;
    // Stored before applyLines, because kindOf reads the renaming path from m_marks.
    m_marks = marks;
    if (renamingChanged)
        applyLines();
    // Any row may have gained or lost a mark, so the whole range is announced, limited to the
    // roles that depend on marks. The check avoids an invalid range from 0 to -1.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1),
                           {IsExpandedRole, IsSelectedRole, IsDirtyRole, RelativePathRole});
}

void WorkspaceFileTreeModel::applyLines()
{
    QList<Line> lines;
    lines.reserve(m_source.size());
    for (const DepthItem &row : m_source)
        lines.append({row, kindOf(row)});
    KeyedRowsUpdate::apply(*this, m_rows, lines, [](const Line &line) {
        // Starting a rename of /r/a.txt turns its key from 0/r/a.txt into 1/r/a.txt, so the line
        // counts as another row and not as a changed one.
        return QString::number(int(line.kind)) + line.row.item.path;
    });
}

int WorkspaceFileTreeModel::rowOf(const QString &path) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).row.item.path == path)
            return int(i);
    }
    return -1;
}

WorkspaceFileTreeModel::RowKind WorkspaceFileTreeModel::kindOf(const DepthItem &row) const
{
    // Tested first, so a new-item line keeps its kind whatever path it carries.
    if (row.isNewItemMarker())
        return RowKind::NewItem;
    return row.item.path == m_marks.renamingPath ? RowKind::Rename : RowKind::Entry;
}

QString WorkspaceFileTreeModel::relativePathOf(const FileItem &item) const
{
    if (!m_marks.showsSearchResults)
        return {};
    const QString relative = WorkspacePathRules::relativePath(item.path, m_marks.rootPath);
    // An entry directly in the root would only repeat its name, so it gets an empty string. With
    // root /r, /r/a/b.txt gives a/b.txt and /r/b.txt gives nothing.
    return relative == item.name ? QString() : relative;
}
