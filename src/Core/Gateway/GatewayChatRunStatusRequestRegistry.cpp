/*
 * Matches `agent.wait` requests to their answers by request id. A request waits in m_requests
 * until cancel, resolve or a new registration under the same id removes it, and its continuation
 * is resumed right after that removal.
 */
#include "GatewayChatRunStatusRequestRegistry.h"

void GatewayChatRunStatusRequestRegistry::registerRequest(const QString &requestId, const QString &expectedRunId,
                                                          const GatewayReply<Result> &continuation)
{
    // A second registration under one id ends the first wait with no result, so its caller is not
    // left waiting.
    const std::optional<PendingRequest> displaced = m_requests.insert(requestId, PendingRequest{expectedRunId, continuation});
    if (displaced)
        displaced->continuation.resume(std::nullopt);
}

bool GatewayChatRunStatusRequestRegistry::cancel(const QString &requestId)
{
    const std::optional<PendingRequest> pending = m_requests.take(requestId);
    if (!pending)
        return false;
    pending->continuation.resume(std::nullopt);
    return true;
}

bool GatewayChatRunStatusRequestRegistry::resolve(const QString &requestId, const std::optional<QString> &responseRunId,
                                                  const Result &snapshot)
{
    const std::optional<PendingRequest> pending = m_requests.take(requestId);
    if (!pending)
        return false;
    // An absent run id never equals the expected one. The id is used up even on a mismatch, so
    // true still tells the caller to stop looking for an owner.
    pending->continuation.resume(responseRunId == pending->expectedRunId ? snapshot : std::nullopt);
    return true;
}

