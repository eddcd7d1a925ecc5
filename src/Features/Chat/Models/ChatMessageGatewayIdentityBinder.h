#pragma once

#include "Features/Chat/Models/ChatGatewayMessageIdentity.h"
#include "Features/Chat/Models/ChatMessage.h"

#include <QList>

// Writes the gateway's history entry ids into local messages, matching them by
// idempotency key and role. History is oldest first.
namespace ChatMessageGatewayIdentityBinder {

QList<ChatMessage> applying(const QList<ChatMessage> &messages, const QList<ChatGatewayMessageIdentity> &history);
std::optional<ChatGatewayMessageIdentity> match(const ChatMessage &message,
                                                const QList<ChatGatewayMessageIdentity> &history);
bool keysMatch(const std::optional<QString> &candidate, const QString &key);

} // namespace ChatMessageGatewayIdentityBinder
