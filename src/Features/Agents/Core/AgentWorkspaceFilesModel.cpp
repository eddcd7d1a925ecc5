/*
 * Mirrors the lent agent record as a list of snapshot rows, one per shown file, and keeps that
 * list in the order of SubAgentInfo::workspaceFiles(). Views read the snapshots through data() and
 * do not reach the record, so a change in the record becomes visible only once refresh() has run.
 * Edits and saves travel the other way: they look the file up by name and go to the source's
 * callbacks without touching the rows. The position of a file in the shared table ties the rows,
 * the icons and the core/optional split together.
 */
#include "AgentWorkspaceFilesModel.h"

#include <array>

namespace {
// Files at table positions 0 to 2 are core and are listed even without a record; from position 3
// on they are optional. Reordering the file table therefore changes which files are optional.
constexpr std::size_t coreFileCount = 3;

// Parallel to SubAgentInfo::workspaceFiles(): the same index serves both, so the two must keep the
// same order and length.
const std::array<QLatin1StringView, 8> icons{
    QLatin1StringView("person.crop.circle"), QLatin1StringView("heart.fill"),
    QLatin1StringView("brain.head.profile"), QLatin1StringView("person.fill"),
    QLatin1StringView("person.3.fill"),      QLatin1StringView("power"),
    QLatin1StringView("heart.text.clipboard"), QLatin1StringView("wrench.and.screwdriver"),
};
}

AgentWorkspaceFilesModel::AgentWorkspaceFilesModel(Source source, QObject *parent)
    : QAbstractListModel(parent)
    , m_source(std::move(source))
{
    // Filled without insert notifications, since no view can be attached to a model still under
    // construction.
    for (std::size_t file = 0; file < SubAgentInfo::workspaceFiles().size(); ++file) {
        if (isShown(file))
            m_rows.push_back(rowFor(file));
    }
}

QString AgentWorkspaceFilesModel::iconName(QStringView fileName)
{
    const auto files = SubAgentInfo::workspaceFiles();
    for (std::size_t file = 0; file < files.size(); ++file) {
        if (files[file].name == fileName)
            return icons[file];
    }
    return {};
}

// Copies the text and the dirty flag instead of pointing at them, which gives refresh() an old
// state to compare with. Without a record the row is empty and not dirty.
AgentWorkspaceFilesModel::Row AgentWorkspaceFilesModel::rowFor(std::size_t file) const
{
    const SubAgentInfo *record = m_source.record();
    if (!record)
        return {file, {}, false};
    const SubAgentInfo::WorkspaceFile &workspaceFile = SubAgentInfo::workspaceFiles()[file];
    return {file, record->*workspaceFile.content, record->isDirty(workspaceFile)};
}

// An optional file stays listed while its original text is not empty, so clearing the text "abc"
// does not take the editor away before the empty text is saved.
bool AgentWorkspaceFilesModel::isShown(std::size_t file) const
{
    if (file < coreFileCount)
        return true;
    const SubAgentInfo *record = m_source.record();
    const SubAgentInfo::WorkspaceFile &workspaceFile = SubAgentInfo::workspaceFiles()[file];
    return record && (!(record->*workspaceFile.content).isEmpty() || !(record->*workspaceFile.original).isEmpty());
}

// Walks the file table and the rows in step; both ascend by file index, so one pass finds each
// difference. With rows for files 0, 1, 2, 5, where 4 has appeared and 5 has gone: at file 4,
// position 3 holds 5, so 4 is inserted there; at file 5, position 4 holds 5, which is removed.
void AgentWorkspaceFilesModel::refresh()
{
    const int optionalBefore = optionalCount();
    std::size_t position = 0;
    for (std::size_t file = 0; file < SubAgentInfo::workspaceFiles().size(); ++file) {
        const bool listed = position < m_rows.size() && m_rows[position].file == file;
        const bool shown = isShown(file);
        const int row = int(position);
        if (shown && !listed) {
            beginInsertRows({}, row, row);
            m_rows.insert(m_rows.begin() + row, rowFor(file));
            endInsertRows();
        } else if (!shown && listed) {
            // The position is not advanced here, because the next row slides into the place of the
            // removed one.
            beginRemoveRows({}, row, row);
            m_rows.erase(m_rows.begin() + row);
            endRemoveRows();
            continue;
        } else if (shown) {
            const Row fresh = rowFor(file);
            QList<int> changed;
            if (fresh.content != m_rows[position].content)
                changed.append(ContentRole);
            if (fresh.isDirty != m_rows[position].isDirty)
                changed.append(IsDirtyRole);
            // Stored before the signal, since receivers of dataChanged read the new values back
            // through data().
            m_rows[position] = fresh;
            if (!changed.isEmpty())
                Q_EMIT dataChanged(index(row), index(row), changed);
        }
        if (shown)
            ++position;
    }
    // Compares counts only: one optional file replacing another in the same pass sends no signal.
    if (optionalCount() != optionalBefore)
        Q_EMIT optionalCountChanged();
}

const SubAgentInfo::WorkspaceFile *AgentWorkspaceFilesModel::fileNamed(const QString &fileName) const
{
    for (const SubAgentInfo::WorkspaceFile &file : SubAgentInfo::workspaceFiles()) {
        if (file.name == fileName)
            return &file;
    }
    return nullptr;
}

// An unknown name or a missing record makes this do nothing. The row keeps its old text until the
// next refresh().
void AgentWorkspaceFilesModel::setContent(const QString &fileName, const QString &text)
{
    if (const SubAgentInfo::WorkspaceFile *file = fileNamed(fileName); file && m_source.record())
        m_source.binding(*file).set(text);
}

bool AgentWorkspaceFilesModel::save(const QString &fileName)
{
    const SubAgentInfo::WorkspaceFile *file = fileNamed(fileName);
    return file && m_source.record() && m_source.save(*file);
}

int AgentWorkspaceFilesModel::optionalCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &row) { return row.file >= coreFileCount; }));
}

int AgentWorkspaceFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentWorkspaceFilesModel::data(const QModelIndex &index, int role) const
{
    // Rejects stale or foreign indexes, which keeps the subscript below within m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case FileNameRole:
        return QString(SubAgentInfo::workspaceFiles()[row.file].name);
    case IconRole:
        return QString(icons[row.file]);
    case ContentRole:
        return row.content;
    case IsDirtyRole:
        return row.isDirty;
    case IsOptionalRole:
        return row.file >= coreFileCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentWorkspaceFilesModel::roleNames() const
{
    return {{FileNameRole, "fileName"}, {IconRole, "icon"}, {ContentRole, "content"}, {IsDirtyRole, "isDirty"},
            {IsOptionalRole, "isOptional"}};
}
