#pragma once

#include "Shared/Models/AgentOption.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The agent list as the core's configuration and the agents' workspace files
// describe it.
class AgentDirectory
{
public:
    struct Listing
    {
        QList<AgentOption> agents;
        // The configured limit of turns run at once, when it is a whole number of at least one.
        std::optional<int> maxConcurrentTasks;
        // Whether the configuration has an agents section at all.
        bool hasAgentsSection = false;
    };

    // Keeps the main agent and the defaults the app relies on in the
    // configuration, then lists its agents (main first when it is missing),
    // leaving out `hiddenIds`.
    static Listing load(const QSet<QString> &hiddenIds);
    static QString extractAgentDescription(const QString &workspace, const QString &identityContent);

private:
    static AgentOption agentOption(const QString &agentId, const QJsonObject &entry, const QJsonObject &config);
};
