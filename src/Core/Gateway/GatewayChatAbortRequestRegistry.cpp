/*
 * Turns gateway answers to `chat.abort` into one result for each waiting caller. A caller is
 * registered under its request id and leaves the registry through `resolve` when an answer comes,
 * or through `cancel` when none will. Both take the entry out before resuming it, and the shared
 * `m_requests` is what pairs an answer with its caller.
 */
#include "GatewayChatAbortRequestRegistry.h"

#include <QJsonArray>

#include <algorithm>

std::optional<GatewayChatAbortResponse> GatewayChatAbortResponse::parse(const QJsonObject &rpc)
{
    // An answer without an object payload or a boolean `aborted` yields nothing, which `resolve`
    // reports as a malformed response.
    const QJsonValue payloadValue = rpc.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();
    const QJsonValue aborted = payload.value(QLatin1String("aborted"));
    if (!aborted.isBool())
        return std::nullopt;
    GatewayChatAbortResponse response{aborted.toBool(), {}};
    const QJsonArray runIds = payload.value(QLatin1String("runIds")).toArray();
    // One non-string id discards the whole list: `["a", 7]` gives no run ids, while `aborted` is
    // still kept.
    const bool allStrings = std::all_of(runIds.begin(), runIds.end(), [](const QJsonValue &v) { return v.isString(); });
    if (allStrings) {
        for (const QJsonValue &runId : runIds)
            response.runIds.append(runId.toString());
    }
    return response;
}

void GatewayChatAbortRequestRegistry::registerRequest(const QString &requestId,
                                                      const std::optional<QString> &expectedRunId,
                                                      const GatewayReply<GatewayChatAbortResult> &continuation)
{
    // Reusing a request id displaces the earlier caller, who is resumed here so that it is not
    // left waiting.
    const std::optional<PendingRequest> displaced = m_requests.insert(requestId, PendingRequest{expectedRunId, continuation});
    if (displaced)
        displaced->continuation.resume(GatewayChatAbortResult::transportUnavailable());
}

bool GatewayChatAbortRequestRegistry::cancel(const QString &requestId)
{
    const std::optional<PendingRequest> pending = m_requests.take(requestId);
    if (!pending)
        return false;
    pending->continuation.resume(GatewayChatAbortResult::transportUnavailable());
    return true;
}

bool GatewayChatAbortRequestRegistry::resolve(const QString &requestId,
                                              const std::optional<GatewayChatAbortResponse> &response,
                                              const std::optional<QString> &rejectionMessage)
{
    // The request is used up whatever the answer says, so a second answer for the same id returns
    // false.
    const std::optional<PendingRequest> pending = m_requests.take(requestId);
    if (!pending)
        return false;
    GatewayChatAbortResult result;
    // A rejection message wins over any response. Confirmation needs the expected run among the
    // stopped ones: expecting `r1` and getting `["r2"]` ends as `notRunning`, while with no
    // expected run any aborted answer confirms.
    if (rejectionMessage)
        result = GatewayChatAbortResult::rejected(rejectionMessage);
    else if (!response)
        result = GatewayChatAbortResult::rejected(QStringLiteral("Malformed chat.abort response"));
    else if (!response->aborted)
        result = GatewayChatAbortResult::notRunning();
    else if (!pending->expectedRunId || response->runIds.contains(*pending->expectedRunId))
        result = GatewayChatAbortResult::confirmed(response->runIds);
    else
        result = GatewayChatAbortResult::notRunning();
    pending->continuation.resume(result);
    return true;
}
