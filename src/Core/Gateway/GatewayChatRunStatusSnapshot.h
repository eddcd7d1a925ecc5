#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class GatewayChatRunState { running, completed, failed, cancelled, unknown };

QString gatewayChatRunStateRawValue(GatewayChatRunState state);
std::optional<GatewayChatRunState> gatewayChatRunStateFromRawValue(const QString &raw);

// One run's status as `agent.wait` reported it.
struct GatewayChatRunStatusSnapshot
{
    QString runId;
    GatewayChatRunState state = GatewayChatRunState::unknown;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<QString> errorMessage;
    std::optional<QString> stopReason;
    std::optional<QString> timeoutPhase;
    std::optional<QString> livenessState;
    std::optional<bool> providerStarted;
    bool yielded = false;
    bool pendingError = false;
    bool aborted = false;

    bool operator==(const GatewayChatRunStatusSnapshot &) const = default;

    // A wait that timed out while still queued: the gateway never started such a run.
    bool indicatesNoRegisteredRun() const;

    // The whole `res` frame of an `agent.wait`.
    static std::optional<GatewayChatRunStatusSnapshot> parse(const QJsonObject &rpc);
    static bool isCancellation(const std::optional<QString> &gatewayStatus, const std::optional<QString> &stopReason,
                               bool aborted);
    static std::optional<QString> nonEmpty(const std::optional<QString> &text);

    // The record's own JSON form: field names as keys, absent optionals left out.
    QJsonObject toJson() const;
    static std::optional<GatewayChatRunStatusSnapshot> fromJson(const QJsonObject &object);
};
