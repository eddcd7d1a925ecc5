#pragma once

#include "GatewayChatEvent.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <deque>
#include <memory>

class GatewayChatEventStream;

// Fans the gateway's chat and agent events and transport changes out to the
// runs that listen: by session key, and by run id once a run is bound. A turn
// not yet bound never hears a run that is provably someone else's: one whose
// idempotency key names another turn, that is bound to another turn, or that
// has already ended.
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

    // Run ids with a value, the oldest forgotten once `limit` are held.
    struct RecentRuns
    {
        static constexpr std::size_t limit = 1024;

        void insert(const QString &runId, const QString &value = {});
        bool contains(const QString &runId) const { return values.contains(runId); }
        QString value(const QString &runId) const { return values.value(runId); }

        QHash<QString, QString> values;
        std::deque<QString> order;
    };

    static std::optional<RoutedEvent> routedEvent(const GatewayChatEvent &event);
    static bool owns(const Subscription &subscription, const RoutedEvent &event);
    // The subscriber a run belongs to, or the empty text while nobody claims it.
    QString ownerOf(const RoutedEvent &event) const;
    // `owner` is looked up on first need and kept for the other subscriptions.
    bool reaches(const QString &subscriberId, const Subscription &subscription, const RoutedEvent &event,
                 std::optional<QString> &owner) const;
    void removeContinuation(const QString &subscriberId, const QUuid &token);

    mutable QMutex m_lock;
    QHash<QString, Subscription> m_subscriptions;
    RecentRuns m_endedRuns;
    RecentRuns m_boundRuns;
};
