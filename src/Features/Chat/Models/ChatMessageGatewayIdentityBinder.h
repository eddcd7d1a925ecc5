#pragma once

#include "Features/Chat/Models/ChatGatewayMessageIdentity.h"
#include "Features/Chat/Models/ChatMessage.h"

#include <QHash>
#include <QList>

// Writes the gateway's history entry ids into local messages, matching them by
// idempotency key and role. History is oldest first.
namespace ChatMessageGatewayIdentityBinder {

// The history looked up by key: built once, so binding a chat is linear in
// the chat and the history together.
class HistoryIndex
{
public:
    explicit HistoryIndex(const QList<ChatGatewayMessageIdentity> &history);
    std::optional<ChatGatewayMessageIdentity> match(const ChatMessage &message) const;

private:
    std::optional<qsizetype> newest(const QString &role, const QString &key) const;

    QList<ChatGatewayMessageIdentity> m_history;
    // Per role, every key a history entry answers to, with the newest entry's position.
    QHash<QString, QHash<QString, qsizetype>> m_newestByRoleAndKey;
    QList<qsizetype> m_nextAssistant; // first assistant entry after each position, or -1
};

QList<ChatMessage> applying(const QList<ChatMessage> &messages, const QList<ChatGatewayMessageIdentity> &history);
std::optional<ChatGatewayMessageIdentity> match(const ChatMessage &message,
                                                const QList<ChatGatewayMessageIdentity> &history);
bool keysMatch(const std::optional<QString> &candidate, const QString &key);

} // namespace ChatMessageGatewayIdentityBinder
