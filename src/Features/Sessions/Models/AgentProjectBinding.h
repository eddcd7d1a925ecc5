#pragma once

#include <QDateTime>
#include <QString>

// One project bound to one agent, as the sidebar folds and orders it.
struct AgentProjectBinding
{
    QString agentId;
    QString projectId;
    bool isCollapsed = false;
    qint64 sortOrder = 0;
    QDateTime lastOpenedAt;

    friend bool operator==(const AgentProjectBinding &, const AgentProjectBinding &) = default;
};
