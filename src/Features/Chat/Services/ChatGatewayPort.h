#pragma once

#include "Core/Gateway/GatewayChatAbortRequestRegistry.h"
#include "Core/Gateway/GatewayChatRecoverySnapshot.h"
#include "Core/Gateway/GatewayChatRunStatusSnapshot.h"
#include "Core/Gateway/GatewayConnectionState.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the chat core asks of the gateway client while it settles and ends
// runs. The app passes the real client; tests script the answers.
class ChatGatewayPort
{
public:
    virtual ~ChatGatewayPort() = default;

    virtual bool isConnected() const = 0;
    virtual GatewayConnectionState connectionState() const = 0;
    virtual void connect() = 0;
    virtual QCoro::Task<GatewayChatAbortResult> abortChat(QString sessionKey, std::optional<QString> runId) = 0;
    virtual QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> fetchChatRunStatus(QString runId) = 0;
    virtual QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> fetchChatRecoverySnapshot(QString sessionKey) = 0;
    virtual bool allowsChatSendProbe(std::optional<quint64> originatingEpoch) const = 0;
    virtual bool hasEventSubscription(const QString &subscriberId) const = 0;
    virtual void unsubscribe(const QString &subscriberId) = 0;
};
