/*
 * Keeps `chat.send` requests until they are taken, and notes which of them an event has already
 * shown to be delivered. recordDelivery marks matching requests as events arrive; take removes a
 * request together with its marks, and chatSendResult turns those into a result. One mutex guards
 * the three containers, which share the request id as key.
 */
#include "GatewayChatSendRequestRegistry.h"

void GatewayChatSendRequestRegistry::registerRequest(const QString &requestId,
                                                     const GatewayChatSendPendingIdentity &identity,
                                                     Clock::time_point startedAt,
                                                     const GatewayReply<GatewayChatSendResult> &continuation)
{
    // Resumed after the lock is released, since a continuation that called back into this registry
    // would deadlock on the non-recursive mutex.
    std::optional<PendingRequest> displaced;
    {
        QMutexLocker locker(&m_lock);
        if (const auto it = m_requests.constFind(requestId); it != m_requests.cend())
            displaced = *it;
        m_requests.insert(requestId, PendingRequest{identity, continuation, startedAt});
        // Marks left by an earlier request with this id would make the new one look delivered.
        m_observedRequestIds.remove(requestId);
        m_observedRunIds.remove(requestId);
    }
    if (displaced)
        displaced->continuation.resume(GatewayChatSendResult::deliveryUnconfirmed(displaced->identity.expectedRunId));
}

void GatewayChatSendRequestRegistry::recordDelivery(const QString &runId, const std::optional<QString> &sessionKey,
                                                    const std::optional<QString> &idempotencyKey)
{
    QMutexLocker locker(&m_lock);
    if (m_requests.isEmpty())
        return;
    // Counts waiting requests per session, ignoring case. Two requests for "Main" and "main" give
    // a count of 2, so neither can be matched by session alone.
    QHash<QString, int> waitingPerSession;
    for (const PendingRequest &request : std::as_const(m_requests))
        ++waitingPerSession[request.identity.sessionKey.toLower()];
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        const GatewayChatSendPendingIdentity &identity = it->identity;
        const bool namesThisTurn = identity.expectedRunId == runId
                                   || (idempotencyKey && identity.expectedRunId == *idempotencyKey);
        // A session match is trusted only while it cannot be another request's run.
        const bool sameSession = waitingPerSession.value(identity.sessionKey.toLower()) == 1 && sessionKey
                                 && identity.sessionKey.compare(*sessionKey, Qt::CaseInsensitive) == 0;
        if (!namesThisTurn && !sameSession)
            continue;
        m_observedRequestIds.insert(it.key());
        // Only an event that names this turn may tell which run it is: a session
        // match may be an earlier run of the session, whose id the turn must not adopt.
        if (namesThisTurn && !m_observedRunIds.contains(it.key()) && !runId.isEmpty())
            m_observedRunIds.insert(it.key(), runId);
    }
}

std::optional<GatewayChatSendRequestRegistry::Taken> GatewayChatSendRequestRegistry::take(const QString &requestId)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_requests.find(requestId);
    if (it == m_requests.end())
        return std::nullopt;
    // The request is copied before erase invalidates the iterator. QSet::remove returns whether
    // the id was present, so reading the mark also clears it.
    Taken taken{*it, m_observedRequestIds.remove(requestId), std::nullopt};
    m_requests.erase(it);
    if (m_observedRunIds.contains(requestId))
        taken.observedRunId = m_observedRunIds.take(requestId);
    return taken;
}

GatewayChatSendResult GatewayChatSendRequestRegistry::chatSendResult(const Taken &taken)
{
    // Without an observed run id, as after a match by session only, the expected run is reported
    // instead.
    if (taken.deliveryObserved)
        return GatewayChatSendResult::acknowledged(taken.observedRunId.value_or(taken.request.identity.expectedRunId));
    return GatewayChatSendResult::deliveryUnconfirmed(taken.request.identity.expectedRunId);
}
