#pragma once

#include "GatewayReply.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// What a `chat.send` is expected to produce: the run named by its idempotency key.
struct GatewayChatSendPendingIdentity
{
    QString expectedRunId;
    QString sessionKey;

    bool operator==(const GatewayChatSendPendingIdentity &) const = default;
};

// How a `chat.send` ended for its caller.
struct GatewayChatSendResult
{
    enum class Kind { acknowledged, deliveryUnconfirmed, rejected };

    Kind kind = Kind::rejected;
    // acknowledged: the run to follow; deliveryUnconfirmed: the expected run.
    QString runId;
    std::optional<QString> message;

    static GatewayChatSendResult acknowledged(const QString &runId) { return {Kind::acknowledged, runId, std::nullopt}; }
    static GatewayChatSendResult deliveryUnconfirmed(const QString &expectedRunId) { return {Kind::deliveryUnconfirmed, expectedRunId, std::nullopt}; }
    static GatewayChatSendResult rejected(const std::optional<QString> &message) { return {Kind::rejected, QString(), message}; }

    bool operator==(const GatewayChatSendResult &) const = default;
};

// Waiting `chat.send` requests and the deliveries seen for them: an event of
// the run tells a lost answer from a lost request.
class GatewayChatSendRequestRegistry
{
public:
    using Clock = std::chrono::steady_clock;

    struct PendingRequest
    {
        GatewayChatSendPendingIdentity identity;
        GatewayReply<GatewayChatSendResult> continuation;
        Clock::time_point startedAt;
    };

    struct Taken
    {
        PendingRequest request;
        bool deliveryObserved = false;
        std::optional<QString> observedRunId;
    };

    void registerRequest(const QString &requestId, const GatewayChatSendPendingIdentity &identity,
                         Clock::time_point startedAt, const GatewayReply<GatewayChatSendResult> &continuation);
    void recordDelivery(const QString &runId, const std::optional<QString> &sessionKey,
                        const std::optional<QString> &idempotencyKey);
    std::optional<Taken> take(const QString &requestId);

    // Result of a wait that ended without an answer naming the run.
    static GatewayChatSendResult chatSendResult(const Taken &taken);

private:
    QMutex m_lock;
    QHash<QString, PendingRequest> m_requests;
    QSet<QString> m_observedRequestIds;
    QHash<QString, QString> m_observedRunIds;
};
