/*
 * Forwards each port call to a GatewayClient held through a QPointer, which turns null when the
 * client is destroyed. The forwarding methods check for null first and answer with a fallback
 * value, or do nothing where there is no result to give. Plain methods test the member directly,
 * while the coroutines work through a local guarded copy, because they may still be running after
 * the call that started them has returned.
 */
#include "Features/Chat/Services/GatewayClientChatPort.h"

#include "Core/Gateway/GatewayClient.h"

GatewayClientChatPort::GatewayClientChatPort(GatewayClient *client)
    : m_client(client)
{
}

bool GatewayClientChatPort::isConnected() const
{
    return m_client && m_client->isConnected();
}

GatewayConnectionState GatewayClientChatPort::connectionState() const
{
    // A missing client counts as disconnected, in line with `isConnected()` returning false.
    return m_client ? m_client->connectionState() : GatewayConnectionState::disconnected();
}

void GatewayClientChatPort::connect()
{
    // Dropped silently without a client; nothing is queued for a later one.
    if (m_client)
        m_client->connect();
}

QCoro::Task<GatewayChatAbortResult> GatewayClientChatPort::abortChat(QString sessionKey, std::optional<QString> runId)
{
    // The local copy lives in the coroutine frame, so once the request is under way this body no
    // longer touches the port. QCoro tasks start eagerly, so the null check below happens during
    // the call itself, before any suspension.
    QPointer<GatewayClient> client = m_client;
    if (!client)
        co_return GatewayChatAbortResult::transportUnavailable();
    co_return co_await client->abortChat(std::move(sessionKey), std::move(runId));
}

QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> GatewayClientChatPort::fetchChatRunStatus(QString runId)
{
    QPointer<GatewayClient> client = m_client;
    if (!client)
        co_return std::nullopt;
    co_return co_await client->fetchChatRunStatus(std::move(runId));
}

QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> GatewayClientChatPort::fetchChatRecoverySnapshot(QString sessionKey)
{
    QPointer<GatewayClient> client = m_client;
    if (!client)
        co_return std::nullopt;
    co_return co_await client->fetchChatRecoverySnapshot(std::move(sessionKey));
}

bool GatewayClientChatPort::allowsChatSendProbe(std::optional<quint64> originatingEpoch) const
{
    // Without a client no probe is allowed, whatever epoch the send came from.
    return m_client && m_client->allowsChatSendProbe(originatingEpoch);
}

bool GatewayClientChatPort::hasEventSubscription(const QString &subscriberId) const
{
    return m_client && m_client->hasEventSubscription(subscriberId);
}

void GatewayClientChatPort::unsubscribe(const QString &subscriberId)
{
    if (m_client)
        m_client->unsubscribe(subscriberId);
}

std::optional<GatewayConnectError> GatewayClientChatPort::lastConnectError() const
{
    return m_client ? m_client->lastConnectError() : std::nullopt;
}

std::optional<quint64> GatewayClientChatPort::capturedProcessEpoch() const
{
    return m_client ? m_client->capturedProcessEpoch() : std::nullopt;
}

QCoro::Task<bool> GatewayClientChatPort::patchSessionModel(QString sessionKey, QString model)
{
    QPointer<GatewayClient> client = m_client;
    // A missing client reads the same as a patch that was not accepted: false, with no reason
    // attached.
    if (!client)
        co_return false;
    const bool accepted = co_await client->patchSessionModel(std::move(sessionKey), std::move(model));
    co_return accepted;
}

QCoro::Task<bool> GatewayClientChatPort::patchSessionThinkingLevel(QString sessionKey, std::optional<QString> level)
{
    QPointer<GatewayClient> client = m_client;
    if (!client)
        co_return false;
    const bool accepted = co_await client->patchSessionThinkingLevel(std::move(sessionKey), std::move(level));
    co_return accepted;
}

QCoro::Task<GatewayChatSendResult> GatewayClientChatPort::chatSend(QString sessionKey, QString message,
                                                                   QString idempotencyKey, QJsonArray attachments,
                                                                   std::optional<QString> thinking,
                                                                   GatewayChatSendMode mode)
{
    QPointer<GatewayClient> client = m_client;
    // With no client the send resolves to a rejection carrying a text, and no request is made.
    if (!client)
        co_return GatewayChatSendResult::rejected(QStringLiteral("Gateway is not connected"));
    // The task is kept in a named local and then moved into the await, which keeps the moved
    // arguments out of the co_await expression.
    auto send = client->chatSend(std::move(sessionKey), std::move(message), std::move(idempotencyKey),
                                 std::move(attachments), std::move(thinking), mode);
    GatewayChatSendResult result = co_await std::move(send);
    co_return result;
}

std::shared_ptr<GatewayChatEventStream> GatewayClientChatPort::subscribeToEvents(const QString &subscriberId,
                                                                                 const QString &runId,
                                                                                 const QString &sessionKey)
{
    // Callers must be ready for a null stream: it is what they get when there is no client to
    // subscribe with.
    return m_client ? m_client->subscribeToEvents(subscriberId, runId, sessionKey) : nullptr;
}

void GatewayClientChatPort::bindEventSubscription(const QString &subscriberId, const QString &runId,
                                                  const QString &sessionKey)
{
    if (m_client)
        m_client->bindEventSubscription(subscriberId, runId, sessionKey);
}
