/*
 * Defines the outcomes of aborting a chat run, the parsed answer they are derived from, and the
 * registry that holds callers until an outcome is known. A raw answer goes through `parse`, and
 * `resolve` weighs it against the run the caller expected.
 */
#pragma once

#include "GatewayPendingRequests.h"
#include "GatewayReply.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// How a `chat.abort` ended for its caller.
struct GatewayChatAbortResult
{
    enum class Kind { confirmed, rejected, notRunning, transportUnavailable };

    Kind kind = Kind::transportUnavailable;
    // Filled for `confirmed` only; it can be empty even then, when no particular run was expected.
    QStringList runIds;
    // Set by `rejected` only.
    std::optional<QString> message;

    static GatewayChatAbortResult confirmed(const QStringList &runIds) { return {Kind::confirmed, runIds, std::nullopt}; }
    static GatewayChatAbortResult rejected(const std::optional<QString> &message) { return {Kind::rejected, {}, message}; }
    static GatewayChatAbortResult notRunning() { return {Kind::notRunning, {}, std::nullopt}; }
    static GatewayChatAbortResult transportUnavailable() { return {Kind::transportUnavailable, {}, std::nullopt}; }

    bool isConfirmed() const { return kind == Kind::confirmed; }
    bool operator==(const GatewayChatAbortResult &) const = default;
};

// The readable part of a `chat.abort` answer.
struct GatewayChatAbortResponse
{
    bool aborted = false;
    QStringList runIds;

    static std::optional<GatewayChatAbortResponse> parse(const QJsonObject &rpc);
};

class GatewayChatAbortRequestRegistry
{
public:
    struct PendingRequest
    {
        // When unset, any answer that reports an abort counts as confirmation.
        std::optional<QString> expectedRunId;
        GatewayReply<GatewayChatAbortResult> continuation;
    };

    void registerRequest(const QString &requestId, const std::optional<QString> &expectedRunId,
                         const GatewayReply<GatewayChatAbortResult> &continuation);
    // Returns false when no such request is pending, as does `resolve`.
    bool cancel(const QString &requestId);
    bool resolve(const QString &requestId, const std::optional<GatewayChatAbortResponse> &response,
                 const std::optional<QString> &rejectionMessage);

private:
    GatewayPendingRequests<PendingRequest> m_requests;
};
