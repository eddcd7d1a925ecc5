/*
 * Declares the abstract boundary between chat code and a gateway client: connection state, run
 * queries and aborts, session patches, sends and event subscriptions. Calls that wait for an
 * answer from the gateway return QCoro tasks, while state queries and subscription calls return
 * directly. The task methods take their parameters by value, since a reference could dangle once a
 * coroutine suspends.
 */
#pragma once

#include "Core/Gateway/GatewayChatAbortRequestRegistry.h"
#include "Core/Gateway/GatewayChatRecoverySnapshot.h"
#include "Core/Gateway/GatewayChatRunStatusSnapshot.h"
#include "Core/Gateway/GatewayChatSendRequestRegistry.h"
#include "Core/Gateway/GatewayConnectError.h"
#include "Core/Gateway/GatewayConnectionState.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>

#include <memory>
#include <optional>

class GatewayChatEventStream;
// An incomplete type is enough to declare `chatSend` with it by value; code that calls or defines
// that method needs the full struct.
struct GatewayChatSendMode;

// What the chat core asks of the gateway client while it settles and ends
// runs. The app passes the real client; tests script the answers.
class ChatGatewayPort
{
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~ChatGatewayPort() = default;

    virtual bool isConnected() const = 0;
    virtual GatewayConnectionState connectionState() const = 0;
    virtual void connect() = 0;
    virtual QCoro::Task<GatewayChatAbortResult> abortChat(QString sessionKey, std::optional<QString> runId) = 0;
    // GatewayClientChatPort also answers empty when its client is gone, so an empty result alone
    // says nothing about the run.
    virtual QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> fetchChatRunStatus(QString runId) = 0;
    virtual QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> fetchChatRecoverySnapshot(QString sessionKey) = 0;
    virtual bool allowsChatSendProbe(std::optional<quint64> originatingEpoch) const = 0;
    virtual bool hasEventSubscription(const QString &subscriberId) const = 0;
    virtual void unsubscribe(const QString &subscriberId) = 0;

    // The turn: session patches, the send, and the turn's event subscription.
    virtual std::optional<GatewayConnectError> lastConnectError() const = 0;
    virtual std::optional<quint64> capturedProcessEpoch() const = 0;
    virtual QCoro::Task<bool> patchSessionModel(QString sessionKey, QString model) = 0;
    virtual QCoro::Task<bool> patchSessionThinkingLevel(QString sessionKey, std::optional<QString> level) = 0;
    virtual QCoro::Task<GatewayChatSendResult> chatSend(QString sessionKey, QString message, QString idempotencyKey,
                                                        QJsonArray attachments, std::optional<QString> thinking,
                                                        GatewayChatSendMode mode) = 0;
    virtual std::shared_ptr<GatewayChatEventStream> subscribeToEvents(const QString &subscriberId,
                                                                      const QString &runId,
                                                                      const QString &sessionKey) = 0;
    virtual void bindEventSubscription(const QString &subscriberId, const QString &runId,
                                       const QString &sessionKey) = 0;
};
