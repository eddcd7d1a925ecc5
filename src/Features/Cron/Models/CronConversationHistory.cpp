/*
 * Turns gateway replies into chat messages, keeping their order and dropping those the chat
 * already holds.
 */
#include "Features/Cron/Models/CronConversationHistory.h"

#include <QSet>

QList<ChatMessage> CronConversationHistory::repliesToAppend(const QList<ChatMessage> &existing,
                                                            const QList<GatewayAssistantMessageSnapshot> &replies,
                                                            const QString &agentId)
{
    // Stored texts are compared as they are, whatever their role, and replies trimmed. Since
    // replies are also stored trimmed, merging the same snapshot twice adds nothing the second
    // time.
    QSet<QString> known;
    for (const ChatMessage &message : existing)
        known.insert(message.content);
    QList<ChatMessage> result;
    for (const GatewayAssistantMessageSnapshot &reply : replies) {
        const QString content = reply.text.trimmed();
        if (content.isEmpty() || known.contains(content))
            continue;
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = ChatMessage::ChatRole::assistant;
        message.content = content;
        message.agentId = agentId;
        message.taskStatus = ChatMessage::TaskStatus::completed;
        message.timestamp = reply.timestamp;
        result.append(message);
    }
    return result;
}
