/*
 * Presents agents as flat rows for a QML list, each holding values worked out beforehand. Setting
 * the agents resolves every workspace and counts its files, while data() only hands out what the
 * rows hold. Unsaved counts come from the one record the source returns, so they are refreshed
 * separately when that record changes; file counts change only when the agents are set again.
 */
#include "AgentPersonaListModel.h"

#include "Features/Agents/Core/AbbreviatedPath.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <QDir>
#include <QFileInfo>

AgentPersonaListModel::AgentPersonaListModel(WorkspaceResolver resolveWorkspace, RecordSource record, QObject *parent)
    : QAbstractListModel(parent)
    , m_resolveWorkspace(std::move(resolveWorkspace))
    , m_record(std::move(record))
{
}

int AgentPersonaListModel::existingFileCount(const QString &workspace)
{
    // A QDir with an empty path means the current directory, whose files would otherwise be
    // counted.
    if (workspace.isEmpty())
        return 0;
    const QDir folder(workspace);
    const auto files = SubAgentInfo::workspaceFiles();
    return int(std::count_if(files.begin(), files.end(), [&](const SubAgentInfo::WorkspaceFile &file) {
        return QFileInfo::exists(folder.filePath(QString(file.name)));
    }));
}

AgentPersonaListModel::Row AgentPersonaListModel::rowFor(const AgentOption &agent) const
{
    const QString workspace = m_resolveWorkspace(agent.id);
    return {agent, workspace, existingFileCount(workspace), unsavedCount(agent.id)};
}

int AgentPersonaListModel::unsavedCount(const QString &agentId) const
{
    // The record is fetched at each call because the loaded agent can change or be absent. Agents
    // other than the loaded one count as having no unsaved files.
    const SubAgentInfo *record = m_record();
    if (!record || record->id != agentId)
        return 0;
    const auto files = SubAgentInfo::workspaceFiles();
    return int(std::count_if(files.begin(), files.end(),
                             [&](const SubAgentInfo::WorkspaceFile &file) { return record->isDirty(file); }));
}

void AgentPersonaListModel::setAgents(const QList<AgentOption> &agents)
{
    QList<Row> rows;
    rows.reserve(agents.size());
    for (const AgentOption &agent : agents)
        rows.append(rowFor(agent));
    // The agent id identifies a row between the old list and the new one, so it has to be unique
    // within the list.
    KeyedRowsUpdate::apply(*this, m_rows, rows, [](const Row &row) { return row.agent.id; });
}

void AgentPersonaListModel::refreshUnsavedCounts()
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const int count = unsavedCount(m_rows[row].agent.id);
        // Only rows whose count differs are announced. When the loaded agent changes from one with
        // two unsaved files to one with a single unsaved file, the first row goes from 2 to 0 and
        // the second from 0 to 1, giving two signals.
        if (count == m_rows[row].unsavedCount)
            continue;
        m_rows[row].unsavedCount = count;
        Q_EMIT dataChanged(index(int(row)), index(int(row)), {UnsavedCountRole});
    }
}

int AgentPersonaListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentPersonaListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model or beyond the last row, so at() below gets a row that
    // exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case AgentIdRole:
        return row.agent.id;
    case NameRole:
        return row.agent.name;
    case DescriptionRole:
        return row.agent.description;
    case ModelRole:
        return row.agent.model;
    case WorkspaceRole:
        return AbbreviatedPath::fromHome(row.workspace);
    case FileCountRole:
        return row.fileCount;
    case UnsavedCountRole:
        return row.unsavedCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentPersonaListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"},     {NameRole, "name"},           {DescriptionRole, "agentDescription"},
            {ModelRole, "model"},         {WorkspaceRole, "workspace"}, {FileCountRole, "fileCount"},
            {UnsavedCountRole, "unsavedCount"}};
}
