#pragma once

#include "Shared/Models/AgentSessionInfo.h"

#include <QList>

// The core's sessions of all agents: per agent, newest activity first, and
// totals over every session, those without an agent included.
struct SessionsSummary
{
    QList<AgentSessionInfo> agents;
    qint64 totalInput = 0;
    qint64 totalOutput = 0;
    qint64 totalTokens = 0;
    qint64 totalSessions = 0;

    // The agent's element, if it has sessions; ids are unique in `agents`.
    const AgentSessionInfo *agent(const QString &agentId) const;
};
