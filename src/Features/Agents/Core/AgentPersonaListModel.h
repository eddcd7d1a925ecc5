#pragma once

#include "Features/Agents/SubAgents/SubAgentInfo.h"
#include "Shared/Models/AgentOption.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The agents of the persona settings list with what their cards show: the
// workspace folder, how many persona files exist there, and how many files
// of the loaded agent have unsaved edits.
class AgentPersonaListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the agent settings editor")

public:
    enum Role {
        AgentIdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        ModelRole,
        WorkspaceRole,
        FileCountRole,
        UnsavedCountRole,
    };

    using WorkspaceResolver = std::function<QString(const QString &agentId)>;
    using RecordSource = std::function<const SubAgentInfo *()>;

    AgentPersonaListModel(WorkspaceResolver resolveWorkspace, RecordSource record, QObject *parent = nullptr);

    void setAgents(const QList<AgentOption> &agents);
    // Recounts the unsaved files after the loaded record changed.
    void refreshUnsavedCounts();

    // The persona files (of the eight) that exist in a folder; an empty file counts.
    static int existingFileCount(const QString &workspace);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        AgentOption agent;
        QString workspace;
        int fileCount = 0;
        int unsavedCount = 0;

        friend bool operator==(const Row &, const Row &) = default;
    };
    friend class KeyedRowsUpdate;
    Row rowFor(const AgentOption &agent) const;
    int unsavedCount(const QString &agentId) const;

    WorkspaceResolver m_resolveWorkspace;
    RecordSource m_record;
    QList<Row> m_rows;
};
