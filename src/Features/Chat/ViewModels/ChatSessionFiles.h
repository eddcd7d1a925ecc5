#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatSessionEntry.h"
#include "Features/Chat/Models/ChatTranscriptTurn.h"

#include <QCoro/QCoroTask>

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

    // Returns once the chat's stored messages have been read (at once when
    // they were), so a turn never appends to a chat still loading.
    virtual QCoro::Task<> waitUntilLoaded(QUuid sessionId) = 0;
    // Makes the core transcript of the session hold the chat's earlier turns
    // before a send; the core session id found for it, if any.
    virtual QCoro::Task<std::optional<QString>> prepareTranscriptForSend(QString sessionKey,
                                                                         QList<ChatTranscriptTurn> priorTurns,
                                                                         std::optional<QString> knownGatewaySessionId) = 0;
    // A chat's index entry: the one created but not yet saved first, then the saved one.
    virtual std::optional<ChatSessionEntry> sessionEntry(const QUuid &sessionId) const = 0;
};
