#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatProjectRecord.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class CollabRoutingSource;

// Where the user is among agents and chats, as the chat controller sees it.
class ChatNavigationPort
{
public:
    virtual ~ChatNavigationPort() = default;

    virtual QString selectedAgentId() const = 0;
    virtual void setSelectedAgentId(const QString &agentId) = 0;
    // The chat open for an agent (its entry in selectedSessionIdByAgent).
    virtual std::optional<QUuid> selectedSessionId(const QString &agentId) const = 0;
    // The agent's active chat; made and selected when it has none.
    virtual std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages) = 0;
    virtual QString agentDisplayName(const QString &agentId) const = 0;
    // The collaboration engine a message may be handed to; none until the first collaboration.
    virtual CollabRoutingSource *collabViewModel() const = 0;
    // The project the agent's chat works in: the open chat's own, even when it
    // has none; without an open chat on record, the project the agent last worked in.
    virtual std::optional<QString> openChatProjectId(const QString &agentId) const = 0;
    virtual std::optional<ChatProjectRecord> project(const QString &projectId) const = 0;
};
