#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class ChatSessionStore;
class GatewayClient;
class SessionNavigationState;

// What the jobs' chats need of the window: the chat store and lists, the
// gateway the replies are read from, and the chat screen.
struct CronConversationOperations
{
    ChatSessionStore *store = nullptr;
    SessionNavigationState *navigation = nullptr;
    GatewayClient *gateway = nullptr;
    // The sidebar's lists read the store again.
    std::function<void()> sessionsChanged;
    // Shows the chat on the chat page.
    std::function<void(const QUuid &sessionId, const QString &agentId)> showChat;
    std::function<QString(const QString &agentId, const QUuid &sessionId)> sessionKey;
    // Puts the chat's messages on screen for the agent.
    std::function<void(const QString &agentId, const QList<ChatMessage> &messages)> showMessages;
};
