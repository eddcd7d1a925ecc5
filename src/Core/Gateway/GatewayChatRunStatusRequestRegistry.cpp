#include "GatewayChatRunStatusRequestRegistry.h"

void GatewayChatRunStatusRequestRegistry::registerRequest(const QString &requestId, const QString &expectedRunId,
                                                          const GatewayReply<Result> &continuation)
{
    std::optional<PendingRequest> displaced;
    {
        QMutexLocker locker(&m_lock);
        if (const auto it = m_requests.constFind(requestId); it != m_requests.cend())
            displaced = *it;
        m_requests.insert(requestId, PendingRequest{expectedRunId, continuation});
    }
    if (displaced)
        displaced->continuation.resume(std::nullopt);
}

bool GatewayChatRunStatusRequestRegistry::cancel(const QString &requestId)
{
    const std::optional<PendingRequest> pending = take(requestId);
    if (!pending)
        return false;
    pending->continuation.resume(std::nullopt);
    return true;
}

bool GatewayChatRunStatusRequestRegistry::resolve(const QString &requestId, const std::optional<QString> &responseRunId,
                                                  const Result &snapshot)
{
    const std::optional<PendingRequest> pending = take(requestId);
    if (!pending)
        return false;
    pending->continuation.resume(responseRunId == pending->expectedRunId ? snapshot : std::nullopt);
    return true;
}

std::optional<GatewayChatRunStatusRequestRegistry::PendingRequest>
GatewayChatRunStatusRequestRegistry::take(const QString &requestId)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_requests.find(requestId);
    if (it == m_requests.end())
        return std::nullopt;
    PendingRequest pending = *it;
    m_requests.erase(it);
    return pending;
}
