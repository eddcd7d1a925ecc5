#pragma once

#include "Shared/Models/AgentSessionInfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class StatusSummaryViewModel;

// The agents of the sessions summary as rows, in the summary's order (newest
// activity first). A new summary keeps each agent's row by its agent id.
class AgentSessionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the status page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { AgentIdRole = Qt::UserRole + 1, ModelRole, LastActiveTextRole, TotalTokensRole, TotalTokensTextRole };
    Q_ENUM(Role)

    explicit AgentSessionListModel(StatusSummaryViewModel *summary, QObject *parent = nullptr);

    int count() const { return rowCount(); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend class KeyedRowsUpdate;
    void reload();

    StatusSummaryViewModel *m_summary;
    QList<AgentSessionInfo> m_agents;
};
