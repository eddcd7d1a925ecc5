#include "GatewayChatEventHub.h"

#include "GatewayChatEventStream.h"

#include <QList>

std::shared_ptr<GatewayChatEventHub> GatewayChatEventHub::create()
{
    return std::shared_ptr<GatewayChatEventHub>(new GatewayChatEventHub());
}

std::shared_ptr<GatewayChatEventStream> GatewayChatEventHub::stream(const QString &subscriberId, const QString &runId,
                                                                    const QString &sessionKey)
{
    const QUuid token = QUuid::createUuid();
    std::shared_ptr<GatewayChatEventStream> stream(new GatewayChatEventStream(weak_from_this(), subscriberId, token));
    QPointer<GatewayChatEventStream> replaced;
    {
        QMutexLocker locker(&m_lock);
        Subscription subscription{token, stream.get(), {runId}, sessionKey, false};
        if (const auto it = m_subscriptions.constFind(subscriberId); it != m_subscriptions.cend())
            replaced = it->continuation;
        m_subscriptions.insert(subscriberId, subscription);
    }
    if (replaced)
        replaced->finish();
    return stream;
}

void GatewayChatEventHub::bindRun(const QString &subscriberId, const QString &runId, const QString &sessionKey)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_subscriptions.find(subscriberId);
    if (it == m_subscriptions.end())
        return;
    it->runIds.insert(runId);
    it->sessionKey = sessionKey;
    it->hasConfirmedGatewayRun = true;
}

void GatewayChatEventHub::unsubscribe(const QString &subscriberId)
{
    QPointer<GatewayChatEventStream> removed;
    {
        QMutexLocker locker(&m_lock);
        removed = m_subscriptions.take(subscriberId).continuation;
    }
    if (removed)
        removed->finish();
}

void GatewayChatEventHub::removeContinuation(const QString &subscriberId, const QUuid &token)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_subscriptions.constFind(subscriberId);
    if (it != m_subscriptions.cend() && it->token == token)
        m_subscriptions.erase(it);
}

bool GatewayChatEventHub::hasSubscription(const QString &subscriberId) const
{
    QMutexLocker locker(&m_lock);
    return m_subscriptions.contains(subscriberId);
}

int GatewayChatEventHub::subscriberCount() const
{
    QMutexLocker locker(&m_lock);
    return int(m_subscriptions.size());
}

std::optional<GatewayChatEventHub::RoutedEvent> GatewayChatEventHub::routedEvent(const GatewayChatEvent &event)
{
    if (event.kind() == GatewayChatEvent::Kind::transport)
        return std::nullopt;
    return RoutedEvent{*event.runId(), event.idempotencyKey(), event.sessionKey(), event.isTerminal()};
}

void GatewayChatEventHub::broadcast(const GatewayChatEvent &event)
{
    const std::optional<RoutedEvent> routed = routedEvent(event);
    QList<QPointer<GatewayChatEventStream>> targets;
    {
        QMutexLocker locker(&m_lock);
        if (m_subscriptions.isEmpty())
            return;
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
            const Subscription &subscription = *it;
            bool matches = true;
            if (routed) {
                if (routed->sessionKey && subscription.sessionKey.compare(*routed->sessionKey, Qt::CaseInsensitive) != 0)
                    matches = false;
                else if (subscription.hasConfirmedGatewayRun && !subscription.runIds.contains(routed->runId))
                    matches = false;
                // Before its run is confirmed a turn hears its session, but only its own
                // run may end it: another run's final text must never become its reply.
                else if (!subscription.hasConfirmedGatewayRun && routed->isTerminal
                         && !subscription.runIds.contains(routed->runId)
                         && !(routed->idempotencyKey && subscription.runIds.contains(*routed->idempotencyKey)))
                    matches = false;
            }
            if (!matches) {
                ++it;
                continue;
            }
            targets.append(subscription.continuation);
            // After a terminal event nothing more is routed to these subscribers.
            it = (routed && routed->isTerminal) ? m_subscriptions.erase(it) : std::next(it);
        }
    }
    const bool terminal = routed && routed->isTerminal;
    for (const QPointer<GatewayChatEventStream> &target : std::as_const(targets)) {
        if (!target)
            continue;
        target->yield(event);
        if (terminal)
            target->finish();
    }
}
