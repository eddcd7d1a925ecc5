/*
 * Keeps one subscription per subscriber id and decides which of them each broadcast event reaches.
 * A turn first subscribes with a provisional run id and hears its session loosely; `bindRun` then
 * narrows it to its confirmed runs. The lock guards the subscriptions and the memory of bound and
 * ended runs, while streams are fed and finished after it is released. A terminal event removes
 * the subscriptions it reaches.
 */
#include "GatewayChatEventHub.h"

#include "GatewayChatEventStream.h"

#include <QVarLengthArray>

std::shared_ptr<GatewayChatEventHub> GatewayChatEventHub::create()
{
    // The constructor is private, which rules out `make_shared`; shared ownership is needed
    // because `stream` calls `weak_from_this`.
    return std::shared_ptr<GatewayChatEventHub>(new GatewayChatEventHub());
}

std::shared_ptr<GatewayChatEventStream> GatewayChatEventHub::stream(const QString &subscriberId, const QString &runId,
                                                                    const QString &sessionKey)
{
    // Tells this stream apart from an earlier or later one under the same subscriber id.
    const QUuid token = QUuid::createUuid();
    std::shared_ptr<GatewayChatEventStream> stream(new GatewayChatEventStream(weak_from_this(), subscriberId, token));
    QPointer<GatewayChatEventStream> replaced;
    {
        QMutexLocker locker(&m_lock);
        // The run id given here is unconfirmed. It can match an event's run id or its echoed
        // idempotency key.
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
    // Adds to the known ids, so the provisional one still matches events that carry it as their
    // run id.
    it->runIds.insert(runId);
    it->sessionKey = sessionKey;
    it->hasConfirmedGatewayRun = true;
    // This record outlives the subscription, so a late event of the run is still known to belong
    // to this subscriber and not to another turn.
    m_boundRuns.insert(runId, subscriberId);
}

void GatewayChatEventHub::RecentRuns::insert(const QString &runId, const QString &value)
{
    // A known id gets its new value but keeps its place in the queue, so `order` holds each id
    // once. Inserting the 1025th distinct id drops the oldest.
    if (!values.contains(runId)) {
        order.push_back(runId);
        if (order.size() > limit) {
            values.remove(order.front());
            order.pop_front();
        }
    }
    values.insert(runId, value);
}

void GatewayChatEventHub::unsubscribe(const QString &subscriberId)
{
    QPointer<GatewayChatEventStream> removed;
    {
        QMutexLocker locker(&m_lock);
        // Taking an unknown id gives a default subscription with a null stream, so nothing is
        // finished.
        removed = m_subscriptions.take(subscriberId).continuation;
    }
    if (removed)
        removed->finish();
}

void GatewayChatEventHub::removeContinuation(const QString &subscriberId, const QUuid &token)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_subscriptions.constFind(subscriberId);
    // A replaced stream may be destroyed after its successor is registered; without the token
    // check it would remove the successor's subscription.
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

bool GatewayChatEventHub::owns(const Subscription &subscription, const RoutedEvent &event)
{
    return subscription.runIds.contains(event.runId)
           || (event.idempotencyKey && subscription.runIds.contains(*event.idempotencyKey));
}

QString GatewayChatEventHub::ownerOf(const RoutedEvent &event) const
{
    // A confirmed binding outranks a match against the provisional ids of the current
    // subscriptions.
    if (const QString bound = m_boundRuns.value(event.runId); !bound.isEmpty())
        return bound;
    for (auto it = m_subscriptions.cbegin(); it != m_subscriptions.cend(); ++it) {
        if (owns(*it, event))
            return it.key();
    }
    return {};
}

bool GatewayChatEventHub::reaches(const QString &subscriberId, const Subscription &subscription,
                                  const RoutedEvent &event, std::optional<QString> &owner) const
{
    // Session keys match regardless of case, so `Main` hears `main`. An event without a session
    // key passes on to the run checks.
    if (event.sessionKey && subscription.sessionKey != *event.sessionKey
        && subscription.sessionKey.compare(*event.sessionKey, Qt::CaseInsensitive) != 0)
        return false;
    // Once confirmed, only the run id counts; a matching idempotency key alone no longer lets an
    // event through.
    if (subscription.hasConfirmedGatewayRun)
        return subscription.runIds.contains(event.runId);
    if (owns(subscription, event))
        return true;
    // Before its run is confirmed a turn hears the other runs of its session,
    // unless they are provably another turn's; only its own run may end it.
    // Deltas replace the reply's text, so another run's words would show as its own.
    if (!event.sessionKey || event.isTerminal || event.idempotencyKey)
        return false;
    if (!owner)
        owner = ownerOf(event);
    // With session `main`, an unconfirmed turn hears a keyless delta of run `r9` while nobody owns
    // `r9`, but not once `r9` is bound to another subscriber.
    return owner->isEmpty() || *owner == subscriberId;
}

void GatewayChatEventHub::broadcast(const GatewayChatEvent &event)
{
    const std::optional<RoutedEvent> routed = routedEvent(event);
    QVarLengthArray<QPointer<GatewayChatEventStream>, 4> targets;
    {
        QMutexLocker locker(&m_lock);
        // Whatever a run sends after its end reaches nobody.
        if (routed && m_endedRuns.contains(routed->runId))
            return;
        // Recorded before the check for subscribers, so a run that ends while nobody listens is
        // still silent for those who join later.
        if (routed && routed->isTerminal)
            m_endedRuns.insert(routed->runId);
        if (m_subscriptions.isEmpty())
            return;
        std::optional<QString> owner;
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
            // Transport events have no routing data and reach every subscriber.
            if (routed && !reaches(it.key(), *it, *routed, owner)) {
                ++it;
                continue;
            }
            targets.append(it->continuation);
            // After a terminal event nothing more is routed to these subscribers.
            it = (routed && routed->isTerminal) ? m_subscriptions.erase(it) : std::next(it);
        }
    }
    const bool terminal = routed && routed->isTerminal;
    // The lock is free here because a stream's destructor takes it too and the mutex is not
    // recursive. A stream destroyed in the meantime shows up as a null pointer.
    for (const QPointer<GatewayChatEventStream> &target : std::as_const(targets)) {
        if (!target)
            continue;
        target->yield(event);
        if (terminal)
            target->finish();
    }
}
