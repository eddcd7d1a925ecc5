/*
 * Finds an agent by linear scan and returns a pointer into the summary's own list, null when no id
 * matches.
 */
#include "Shared/Models/SessionsSummary.h"

const AgentSessionInfo *SessionsSummary::agent(const QString &agentId) const
{
    for (const AgentSessionInfo &info : agents) {
        if (info.agentId == agentId)
            return &info;
    }
    return nullptr;
}
