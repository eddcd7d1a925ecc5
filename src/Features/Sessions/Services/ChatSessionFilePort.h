#pragma once

#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include <functional>

class ChatSessionStore;
struct ChatSessionMetadata;

// The chat controller's stored conversations, read and written through the
// chat store; a send first makes the core transcript hold the earlier turns.
class ChatSessionFilePort : public ChatSessionFiles
{
public:
    // `metadata` finds a chat's index entry, the one not yet saved included.
    ChatSessionFilePort(ChatSessionStore *store,
                        std::function<std::optional<ChatSessionMetadata>(const QUuid &sessionId)> metadata);

    std::optional<QList<ChatMessage>> loadSessionMessages(const QUuid &sessionId) override;
    void saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages, bool touchUpdatedAt) override;
    std::optional<QString> gatewaySessionId(const QUuid &sessionId) override;
    void recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &sessionId) override;
    QCoro::Task<> waitUntilLoaded(QUuid sessionId) override;
    QCoro::Task<std::optional<QString>> prepareTranscriptForSend(QString sessionKey, QList<ChatTranscriptTurn> priorTurns,
                                                                 std::optional<QString> knownGatewaySessionId) override;
    std::optional<ChatSessionEntry> sessionEntry(const QUuid &sessionId) const override;

private:
    ChatSessionStore *m_store;
    std::function<std::optional<ChatSessionMetadata>(const QUuid &sessionId)> m_metadata;
};
