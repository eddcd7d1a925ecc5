/*
 * Declares the table that pairs an `agent.wait` request id with the run it asked about and the
 * continuation to resume.
 */
#pragma once

#include "GatewayChatRunStatusSnapshot.h"
#include "GatewayPendingRequests.h"
#include "GatewayReply.h"

#include <QString>
#include <optional>

// Waiting `agent.wait` requests; an answer about another run counts as none.
class GatewayChatRunStatusRequestRegistry
{
public:
    using Result = std::optional<GatewayChatRunStatusSnapshot>;

    struct PendingRequest
    {
        // Compared exactly, case included, with the run id of the answer before its snapshot is
        // passed on.
        QString expectedRunId;
        GatewayReply<Result> continuation;
    };

    void registerRequest(const QString &requestId, const QString &expectedRunId, const GatewayReply<Result> &continuation);
    bool cancel(const QString &requestId);
    bool resolve(const QString &requestId, const std::optional<QString> &responseRunId, const Result &snapshot);

private:
    GatewayPendingRequests<PendingRequest> m_requests;
};
