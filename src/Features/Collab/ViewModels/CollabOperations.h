#pragma once

#include "Core/Command/AgentTurnRequest.h"
#include "Features/Agents/Marketplace/MarketplaceAgent.h"
#include "Shared/Models/AgentOption.h"

#include <QList>

#include <functional>

struct ChatMessage;

// What the collaboration engine needs of its host, the dashboard: the core's
// command runner, the commander's chat and the installed agents.
struct CollabOperations
{
    CoreCommandRunner runCommand;
    // Appends one message to the commander's chat as the chat views show it.
    std::function<void(const ChatMessage &message)> appendCommanderMessage;
    // Re-reads the agent list, so an agent just added is listed when it returns.
    std::function<void()> loadAvailableAgents;
    std::function<QList<AgentOption>()> availableAgents;
    // The catalogue agents that can be recruited; the app's catalogue when unset.
    std::function<QList<MarketplaceAgent>()> marketplaceAgents;
};
