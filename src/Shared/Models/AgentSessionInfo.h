#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One agent's use of the core, summed over its sessions. The id is new on
// every summary: identities do not survive a reload.
struct AgentSessionInfo
{
    QUuid id;
    QString agentId;
    QString model;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 totalTokens = 0;
    std::optional<QDateTime> lastActiveAt;
    qint64 sessionCount = 0;

    friend bool operator==(const AgentSessionInfo &, const AgentSessionInfo &) = default;
};
