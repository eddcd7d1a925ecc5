#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The stored conversations of the app's chats, as the chat controller reads
// and writes them. The chat layer never sees the session store itself.
class ChatSessionFiles
{
public:
    virtual ~ChatSessionFiles() = default;

    // The stored messages of a chat; nothing when it has no readable file.
    virtual std::optional<QList<ChatMessage>> loadSessionMessages(const QUuid &sessionId) = 0;
    // Replaces a stored chat's messages and saves it at once; `touchUpdatedAt`
    // also sets the chat's date of last change to now.
    virtual void saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages,
                                     bool touchUpdatedAt) = 0;
    // The core's session id remembered for a chat.
    virtual std::optional<QString> gatewaySessionId(const QUuid &sessionId) = 0;
    virtual void recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &sessionId) = 0;
};
