/*
 * Declares the port implementation that passes chat requests on to an existing GatewayClient. It
 * observes the client without owning it, so it can outlive the client, and each override then
 * gives its own fallback in place of forwarding. Requests that take time come back as tasks, the
 * rest answer at once.
 */
#pragma once

#include "Features/Chat/Services/ChatGatewayPort.h"

#include <QPointer>

class GatewayClient;

// The chat core's view of the app's one gateway client. Once the client is
// gone every request answers as the transport being unavailable.
class GatewayClientChatPort : public ChatGatewayPort
{
public:
    // Null is accepted: the port then behaves as it does after the client has been destroyed.
    explicit GatewayClientChatPort(GatewayClient *client);

    // Null once the client has been destroyed, so check the result before use.
    GatewayClient *client() const { return m_client; }

    bool isConnected() const override;
    GatewayConnectionState connectionState() const override;
    void connect() override;
    QCoro::Task<GatewayChatAbortResult> abortChat(QString sessionKey, std::optional<QString> runId) override;
    QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> fetchChatRunStatus(QString runId) override;
    QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> fetchChatRecoverySnapshot(QString sessionKey) override;
    bool allowsChatSendProbe(std::optional<quint64> originatingEpoch) const override;
    bool hasEventSubscription(const QString &subscriberId) const override;
    void unsubscribe(const QString &subscriberId) override;
    std::optional<GatewayConnectError> lastConnectError() const override;
    std::optional<quint64> capturedProcessEpoch() const override;
    QCoro::Task<bool> patchSessionModel(QString sessionKey, QString model) override;
    QCoro::Task<bool> patchSessionThinkingLevel(QString sessionKey, std::optional<QString> level) override;
    QCoro::Task<GatewayChatSendResult> chatSend(QString sessionKey, QString message, QString idempotencyKey,
                                                QJsonArray attachments, std::optional<QString> thinking,
                                                GatewayChatSendMode mode) override;
    std::shared_ptr<GatewayChatEventStream> subscribeToEvents(const QString &subscriberId, const QString &runId,
                                                              const QString &sessionKey) override;
    void bindEventSubscription(const QString &subscriberId, const QString &runId, const QString &sessionKey) override;

private:
    // Resets itself when the client is destroyed, so a null test detects the loss where a raw
    // pointer would dangle.
    QPointer<GatewayClient> m_client;
};
