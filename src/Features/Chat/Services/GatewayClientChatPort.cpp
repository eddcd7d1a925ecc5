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
    return m_client ? m_client->connectionState() : GatewayConnectionState::disconnected();
}

void GatewayClientChatPort::connect()
{
    if (m_client)
        m_client->connect();
}

QCoro::Task<GatewayChatAbortResult> GatewayClientChatPort::abortChat(QString sessionKey, std::optional<QString> runId)
{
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
