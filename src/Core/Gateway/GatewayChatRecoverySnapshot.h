#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One user or assistant message of a session's history.
struct GatewayHistoryMessageSnapshot
{
    QString role;
    QString text;
    std::optional<QDateTime> timestamp;
    std::optional<QString> entryId;
    std::optional<QString> idempotencyKey;

    bool operator==(const GatewayHistoryMessageSnapshot &) const = default;

    QJsonObject toJson() const;
    static std::optional<GatewayHistoryMessageSnapshot> fromJson(const QJsonObject &object);
};

// One entry of `payload.messages`: the message itself or an envelope around it.
std::optional<GatewayHistoryMessageSnapshot> parseGatewayHistoryMessage(const QJsonObject &entry);

struct GatewayAssistantMessageSnapshot
{
    QString text;
    std::optional<QDateTime> timestamp;
    std::optional<QString> entryId;
    std::optional<QString> idempotencyKey;

    bool operator==(const GatewayAssistantMessageSnapshot &) const = default;

    QJsonObject toJson() const;
    static std::optional<GatewayAssistantMessageSnapshot> fromJson(const QJsonObject &object);
};

// The run the gateway still streams for the session.
struct GatewayInFlightRunSnapshot
{
    QString runId;
    std::optional<QString> text;

    bool operator==(const GatewayInFlightRunSnapshot &) const = default;

    QJsonObject toJson() const;
    static std::optional<GatewayInFlightRunSnapshot> fromJson(const QJsonObject &object);
};

// A `chat.history` answer, read for recovering runs.
struct GatewayChatRecoverySnapshot
{
    QList<GatewayAssistantMessageSnapshot> assistantMessages;
    std::optional<GatewayInFlightRunSnapshot> inFlightRun;
    bool hasActiveRun = false;
    QList<GatewayHistoryMessageSnapshot> historyMessages;

    bool operator==(const GatewayChatRecoverySnapshot &) const = default;

    // The whole `res` frame of a `chat.history`.
    static std::optional<GatewayChatRecoverySnapshot> parse(const QJsonObject &rpc);

    // The newest assistant message with text stamped within [from, through].
    std::optional<GatewayAssistantMessageSnapshot> latestAssistantMessage(const QDateTime &from,
                                                                          const QDateTime &through) const;

    // The record's own JSON form: field names as keys, absent optionals left out.
    QJsonObject toJson() const;
    static std::optional<GatewayChatRecoverySnapshot> fromJson(const QJsonObject &object);
};

// The verdict reconciliation draws from the gateway's answers about a run.
struct GatewayChatRecoveryDecision
{
    enum class Kind { resume, complete, failed, awaitingAuthoritativeState, cancelled, unrecoverable };

    Kind kind = Kind::unrecoverable;
    // resume: the buffered text; complete: the final text; failed: the error.
    std::optional<QString> text;

    static GatewayChatRecoveryDecision resume(const std::optional<QString> &bufferedText) { return {Kind::resume, bufferedText}; }
    static GatewayChatRecoveryDecision complete(const QString &text) { return {Kind::complete, text}; }
    static GatewayChatRecoveryDecision failed(const std::optional<QString> &message) { return {Kind::failed, message}; }
    static GatewayChatRecoveryDecision awaitingAuthoritativeState() { return {Kind::awaitingAuthoritativeState, std::nullopt}; }
    static GatewayChatRecoveryDecision cancelled() { return {Kind::cancelled, std::nullopt}; }
    static GatewayChatRecoveryDecision unrecoverable() { return {Kind::unrecoverable, std::nullopt}; }

    bool operator==(const GatewayChatRecoveryDecision &) const = default;
};
