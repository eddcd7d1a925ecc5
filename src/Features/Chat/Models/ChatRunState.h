/*
 * Value types that describe a run: the reply it belongs to, its tie to the gateway and the phase
 * it has reached. A caller builds a ChatRunEvent, through of or a named factory, and passes it to
 * ChatRunState::applying, which returns the next state and leaves the current one as it was.
 * ChatRunPresentationState is then cut from that state for the timeline. ChatRunState and the
 * structs nested in it convert to JSON and back, with an error text in place of a value when the
 * input does not fit.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// Which reply a run produces.
struct ChatRunIdentity
{
    QUuid messageId;
    QString agentId;
    QUuid sessionId;

    QJsonObject toJson() const;
    static std::expected<ChatRunIdentity, QString> fromJson(const QJsonValue &value);
    friend bool operator==(const ChatRunIdentity &, const ChatRunIdentity &) = default;
};

// How a run is tied to the gateway.
struct ChatGatewayRunBinding
{
    QString sessionKey;
    QString idempotencyKey;
    QDateTime startedAt;
    // Set by applying on sendAcknowledged.
    std::optional<QString> runId;
    std::optional<quint64> processEpoch;

    QJsonObject toJson() const;
    static std::expected<ChatGatewayRunBinding, QString> fromJson(const QJsonValue &value);
    friend bool operator==(const ChatGatewayRunBinding &, const ChatGatewayRunBinding &) = default;
};

enum class ChatRunExecutionKind { conversation, localImageReviewBatch };
enum class ChatRunPlacement { foreground, background };

// JSON holds these names rather than the enumerators' numbers, so reordering either enum does not
// change the meaning of what was written.
QString rawValue(ChatRunExecutionKind kind);
QString rawValue(ChatRunPlacement placement);
std::optional<ChatRunExecutionKind> chatRunExecutionKindFromRawValue(const QString &raw);
std::optional<ChatRunPlacement> chatRunPlacementFromRawValue(const QString &raw);

// A run's phase; reconnecting, recoveryUnavailable and connectionLost carry counts.
struct ChatRunPhase
{
    // The positions, from preparing at 0 to cancelled at 11, look up the phase names, so a case
    // added or moved here needs the same change in kPhaseNames.
    enum class Case {
        preparing,
        sending,
        connecting,
        waitingForResponse,
        streaming,
        reconnecting,
        reconciling,
        recoveryUnavailable,
        connectionLost,
        completed,
        failed,
        cancelled,
    };

    Case kind = Case::preparing;
    qint64 attempt = 0;     // reconnecting
    qint64 maxAttempts = 0; // reconnecting
    qint64 attempts = 0;    // recoveryUnavailable, connectionLost

    // Leaves the counts at zero, so phases that carry counts are better built by their own
    // factories below. Zeroes in the unused counts also keep equality from seeing leftovers.
    static ChatRunPhase of(Case kind) { return {kind, 0, 0, 0}; }
    static ChatRunPhase reconnecting(qint64 attempt, qint64 maxAttempts) { return {Case::reconnecting, attempt, maxAttempts, 0}; }
    static ChatRunPhase recoveryUnavailable(qint64 attempts) { return {Case::recoveryUnavailable, 0, 0, attempts}; }
    static ChatRunPhase connectionLost(qint64 attempts) { return {Case::connectionLost, 0, 0, attempts}; }

    // Once this holds, applying no longer changes the run, so a phase added here freezes the runs
    // that reach it.
    bool isTerminal() const { return kind == Case::completed || kind == Case::failed || kind == Case::cancelled; }
    QString name() const;

    QJsonObject toJson() const;
    static std::expected<ChatRunPhase, QString> fromJson(const QJsonValue &value);
    friend bool operator==(const ChatRunPhase &, const ChatRunPhase &) = default;
};

// Everything that can happen to a run; the only way a run state changes.
struct ChatRunEvent
{
    // A new kind needs a branch in applying; without one the state comes back unchanged.
    enum class Case {
        gatewayRunPrepared,
        sendStarted,
        sendAcknowledged,
        sendDeliveryUnconfirmed,
        receivedDelta,
        transportReconnecting,
        transportReconnected,
        recoveryResumed,
        recoveryExhausted,
        reconciliationUnavailable,
        retryRequested,
        cancellationRequested,
        movedToBackground,
        completed,
        failed,
        cancelled,
    };

    Case kind = Case::sendStarted;
    std::optional<ChatGatewayRunBinding> binding; // gatewayRunPrepared
    QString runId;                                // sendAcknowledged
    qint64 attempt = 0;                           // transportReconnecting; attempts of the two give-up events
    qint64 maxAttempts = 0;                       // transportReconnecting
    bool hasBufferedText = false;                 // recoveryResumed

    // Meant for kinds without data. With sendAcknowledged, for example, it would make applying
    // store an empty run id.
    static ChatRunEvent of(Case kind) { return ChatRunEvent{kind}; }
    static ChatRunEvent gatewayRunPrepared(const ChatGatewayRunBinding &binding);
    static ChatRunEvent sendAcknowledged(const QString &runId);
    static ChatRunEvent transportReconnecting(qint64 attempt, qint64 maxAttempts);
    static ChatRunEvent recoveryResumed(bool hasBufferedText);
    static ChatRunEvent recoveryExhausted(qint64 attempts);
    static ChatRunEvent reconciliationUnavailable(qint64 attempts);

    friend bool operator==(const ChatRunEvent &, const ChatRunEvent &) = default;
};

// One run at one moment. applying leaves identity, startedAt and executionKind alone; the other
// members move with the events.
struct ChatRunState
{
    ChatRunIdentity identity;
    QDateTime startedAt;
    ChatRunExecutionKind executionKind = ChatRunExecutionKind::conversation;
    ChatGatewayRunBinding gatewayBinding;
    ChatRunPlacement placement = ChatRunPlacement::foreground;
    ChatRunPhase phase;
    // Kept apart from the phase, so a run can go on streaming while its cancellation is pending.
    // applying never clears it.
    bool cancellationRequested = false;

    // The next state; a terminal run never changes again.
    ChatRunState applying(const ChatRunEvent &event) const;

    QJsonObject toJson() const;
    static std::expected<ChatRunState, QString> fromJson(const QJsonValue &value);
    friend bool operator==(const ChatRunState &, const ChatRunState &) = default;
};

// What the timeline shows of a run.
struct ChatRunPresentationState
{
    ChatRunPhase phase;
    bool cancellationRequested = false;

    // States that differ just in binding or placement give equal results here.
    static ChatRunPresentationState from(const ChatRunState &state) { return {state.phase, state.cancellationRequested}; }
    friend bool operator==(const ChatRunPresentationState &, const ChatRunPresentationState &) = default;
};
