/*
 * Passes the chat controller's file requests on to the chat store, turning whole sessions into the
 * messages or ids the controller asks for. Index entries come from the `metadata` callback instead
 * of the store, and preparing a send goes to the transcript repair, whose result is awaited.
 */
#include "Features/Sessions/Services/ChatSessionFilePort.h"

#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/Transcripts/GatewayTranscriptRehydrate.h"
#include "Platform/HomeDirectory.h"

#include <QPointer>

// The store is held as a plain pointer and not owned, so it has to outlive this object.
ChatSessionFilePort::ChatSessionFilePort(
    ChatSessionStore *store, std::function<std::optional<ChatSessionMetadata>(const QUuid &sessionId)> metadata)
    : m_store(store)
    , m_metadata(std::move(metadata))
{
}

std::optional<QList<ChatMessage>> ChatSessionFilePort::loadSessionMessages(const QUuid &sessionId)
{
    const auto session = m_store->loadSession(sessionId);
    return session ? std::optional(session->messages) : std::nullopt;
}

// Loads the stored chat and replaces its messages, so that its other fields survive the save. A
// chat the store cannot load is not created here: the call then does nothing. With
// `touchUpdatedAt` false the chat keeps its stored time.
void ChatSessionFilePort::saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages,
                                              bool touchUpdatedAt)
{
    auto session = m_store->loadSession(sessionId);
    if (!session)
        return;
    session->messages = messages;
    if (touchUpdatedAt)
        session->updatedAt = QDateTime::currentDateTimeUtc();
    m_store->saveSession(*session);
}

std::optional<QString> ChatSessionFilePort::gatewaySessionId(const QUuid &sessionId)
{
    return m_store->gatewaySessionId(sessionId);
}

void ChatSessionFilePort::recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &sessionId)
{
    m_store->recordGatewaySessionId(gatewaySessionId, sessionId);
}

QCoro::Task<> ChatSessionFilePort::waitUntilLoaded(QUuid sessionId)
{
    QPointer<ChatSessionStore> store = m_store;
    if (store)
        co_await store->waitUntilLoaded(sessionId);
}

// The arguments are taken by value because a coroutine can still be suspended after the caller's
// own variables are gone.
QCoro::Task<std::optional<QString>> ChatSessionFilePort::prepareTranscriptForSend(
    QString sessionKey, QList<ChatTranscriptTurn> priorTurns, std::optional<QString> knownGatewaySessionId)
{
    // The repair reads and writes the core's files on a worker.
    auto repairing = GatewayTranscriptRehydrate::ensurePriorTurnsPresentAsync(
        HomeDirectory::orvaneDirectory(), std::move(sessionKey), std::move(priorTurns), std::move(knownGatewaySessionId));
    const GatewayTranscriptRehydrate::Result result = co_await std::move(repairing);
    co_return result.gatewaySessionId;
}

std::optional<ChatSessionEntry> ChatSessionFilePort::sessionEntry(const QUuid &sessionId) const
{
    const auto metadata = m_metadata(sessionId);
    return metadata ? std::optional(ChatSessionEntry{metadata->id, metadata->projectId}) : std::nullopt;
}
