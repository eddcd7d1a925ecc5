#pragma once

#include "GatewayChatEvent.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

class GatewayChatEventStream;

// Fans the gateway's chat and agent events and transport changes out to the
// runs that listen: by session key, and by run id once a run is bound.
class GatewayChatEventHub : public std::enable_shared_from_this<GatewayChatEventHub>
{
public:
    static std::shared_ptr<GatewayChatEventHub> create();

    std::shared_ptr<GatewayChatEventStream> stream(const QString &subscriberId, const QString &runId,
                                                   const QString &sessionKey);
    void bindRun(const QString &subscriberId, const QString &runId, const QString &sessionKey);
    void unsubscribe(const QString &subscriberId);
    void broadcast(const GatewayChatEvent &event);
    bool hasSubscription(const QString &subscriberId) const;
    int subscriberCount() const;

private:
    friend class GatewayChatEventStream;
    GatewayChatEventHub() = default;

    struct Subscription
    {
        QUuid token;
        QPointer<GatewayChatEventStream> continuation;
        QSet<QString> runIds;
        QString sessionKey;
        bool hasConfirmedGatewayRun = false;
    };

    struct RoutedEvent
    {
        QString runId;
        std::optional<QString> idempotencyKey;
        std::optional<QString> sessionKey;
        bool isTerminal = false;
    };

    static std::optional<RoutedEvent> routedEvent(const GatewayChatEvent &event);
    void removeContinuation(const QString &subscriberId, const QUuid &token);

    mutable QMutex m_lock;
    QHash<QString, Subscription> m_subscriptions;
};
