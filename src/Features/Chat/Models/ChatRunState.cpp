/*
 * Moves a run through its phases and turns its state into JSON and back. applying is a pure step:
 * it copies the state, changes the copy according to the event and returns it, so the caller has
 * to keep the result. Reading nests from the run state down to identity, binding and phase, and
 * the first failure travels up as an error text in place of a value. The names written here must
 * match the names the readers look for, or written states can't be read back.
 */
#include "Features/Chat/Models/ChatRunState.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Platform/IsoDateText.h"
#include "Platform/JsonFieldReaders.h"

#include <array>

namespace {

using namespace JsonFieldReaders;

using Error = std::unexpected<QString>;

// Indexed by the numeric value of ChatRunPhase::Case, so order and length must follow that enum. A
// swapped pair would still compile, and would write and read phases under the wrong names.
constexpr std::array kPhaseNames{
    "preparing", "sending", "connecting", "waitingForResponse", "streaming", "reconnecting",
    "reconciling", "recoveryUnavailable", "connectionLost", "completed", "failed", "cancelled",
};

Error missing(const char *key)
{
    return Error(QStringLiteral("key \"%1\" is missing or has the wrong type").arg(QLatin1String(key)));
}

std::expected<QDateTime, QString> requiredDate(const QJsonObject &object, const char *key)
{
    auto text = requiredString(object, key);
    if (!text)
        return Error(text.error());
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // fromString reports failure through an invalid QDateTime, so the result has to be tested
    // before it is handed on.
    if (!date.isValid())
        return Error(QStringLiteral("key \"%1\" is not a date").arg(QLatin1String(key)));
    return date;
}

} // namespace

// Whatever is not conversation is written as the batch name, so a third kind needs its own branch
// here as well as in chatRunExecutionKindFromRawValue.
QString rawValue(ChatRunExecutionKind kind)
{
    return kind == ChatRunExecutionKind::conversation ? QStringLiteral("conversation")
                                                      : QStringLiteral("localImageReviewBatch");
}

QString rawValue(ChatRunPlacement placement)
{
    return placement == ChatRunPlacement::foreground ? QStringLiteral("foreground") : QStringLiteral("background");
}

// The match is exact, case included. An unknown name gives nullopt, which ChatRunState::fromJson
// turns into an error instead of choosing a default.
std::optional<ChatRunExecutionKind> chatRunExecutionKindFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("conversation"))
        return ChatRunExecutionKind::conversation;
    if (raw == QLatin1String("localImageReviewBatch"))
        return ChatRunExecutionKind::localImageReviewBatch;
    return std::nullopt;
}

std::optional<ChatRunPlacement> chatRunPlacementFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("foreground"))
        return ChatRunPlacement::foreground;
    if (raw == QLatin1String("background"))
        return ChatRunPlacement::background;
    return std::nullopt;
}

QJsonObject ChatRunIdentity::toJson() const
{
    return {
        {QStringLiteral("messageId"), ChatMessage::uuidText(messageId)},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("sessionId"), ChatMessage::uuidText(sessionId)},
    };
}

std::expected<ChatRunIdentity, QString> ChatRunIdentity::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("identity is not an object"));
    const QJsonObject object = value.toObject();
    auto messageId = requiredUuid(object, "messageId");
    auto agentId = requiredString(object, "agentId");
    auto sessionId = requiredUuid(object, "sessionId");
    // One check covers all three reads; the dereferences below are valid only because it has
    // returned on a failure.
    if (auto error = firstError(messageId, agentId, sessionId))
        return Error(*error);
    return ChatRunIdentity{*messageId, *agentId, *sessionId};
}

QJsonObject ChatGatewayRunBinding::toJson() const
{
    QJsonObject object{
        {QStringLiteral("sessionKey"), sessionKey},
        {QStringLiteral("idempotencyKey"), idempotencyKey},
        {QStringLiteral("startedAt"), IsoDateText::milliseconds(startedAt)},
    };
    // Unset fields are left out rather than written empty, and fromJson leaves them unset when the
    // key is absent, so "no run id yet" survives the round trip.
    if (runId)
        object.insert(QStringLiteral("runId"), *runId);
    // QJsonValue has no unsigned 64-bit form, so the epoch is written as qint64. It must stay
    // within that type's range, since fromJson refuses a negative number.
    if (processEpoch)
        object.insert(QStringLiteral("processEpoch"), qint64(*processEpoch));
    return object;
}

std::expected<ChatGatewayRunBinding, QString> ChatGatewayRunBinding::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("gateway binding is not an object"));
    const QJsonObject object = value.toObject();
    ChatGatewayRunBinding binding;
    auto sessionKey = requiredString(object, "sessionKey");
    auto idempotencyKey = requiredString(object, "idempotencyKey");
    auto startedAt = requiredDate(object, "startedAt");
    if (auto error = firstError(sessionKey, idempotencyKey, startedAt))
        return Error(*error);
    binding.sessionKey = *sessionKey;
    binding.idempotencyKey = *idempotencyKey;
    binding.startedAt = *startedAt;

    if (!isAbsent(object.value(QStringLiteral("runId")))) {
        auto runId = requiredString(object, "runId");
        if (!runId)
            return Error(runId.error());
        binding.runId = *runId;
    }
    if (!isAbsent(object.value(QStringLiteral("processEpoch")))) {
        auto epoch = requiredInteger(object, "processEpoch");
        // The sign is checked before the cast: -1 would otherwise turn into 18446744073709551615.
        if (!epoch || *epoch < 0)
            return missing("processEpoch");
        binding.processEpoch = quint64(*epoch);
    }
    return binding;
}

QString ChatRunPhase::name() const
{
    return QString::fromLatin1(kPhaseNames[static_cast<size_t>(kind)]);
}

QJsonObject ChatRunPhase::toJson() const
{
    // The phase becomes an object with its name as the one key and its counts as the value.
    // Attempt 2 of 5 gives {"reconnecting": {"attempt": 2, "maxAttempts": 5}}, and sending gives
    // {"sending": {}}.
    QJsonObject payload;
    if (kind == Case::reconnecting) {
        payload.insert(QStringLiteral("attempt"), attempt);
        payload.insert(QStringLiteral("maxAttempts"), maxAttempts);
    } else if (kind == Case::recoveryUnavailable || kind == Case::connectionLost) {
        payload.insert(QStringLiteral("attempts"), attempts);
    }
    return {{name(), payload}};
}

std::expected<ChatRunPhase, QString> ChatRunPhase::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("phase is not an object"));
    const QJsonObject object = value.toObject();

    std::optional<Case> found;
    int named = 0;
    // Goes through the whole table instead of stopping at the first hit, so an object naming two
    // phases is refused just like one naming none. Keys that are not phase names are ignored.
    for (size_t i = 0; i < kPhaseNames.size(); ++i) {
        if (object.contains(QLatin1String(kPhaseNames[i]))) {
            found = static_cast<Case>(i);
            ++named;
        }
    }
    if (named != 1)
        return Error(QStringLiteral("Invalid number of keys found, expected one."));

    ChatRunPhase phase = of(*found);
    const QJsonValue payloadValue = object.value(phase.name());
    // The payload must be an object even for a phase without counts: {"sending": {}} is read,
    // {"sending": null} is refused.
    if (!payloadValue.isObject())
        return Error(QStringLiteral("phase payload is not an object"));
    const QJsonObject payload = payloadValue.toObject();

    if (phase.kind == Case::reconnecting) {
        auto attempt = requiredInteger(payload, "attempt");
        auto maxAttempts = requiredInteger(payload, "maxAttempts");
        if (auto error = firstError(attempt, maxAttempts))
            return Error(*error);
        return reconnecting(*attempt, *maxAttempts);
    }
    if (phase.kind == Case::recoveryUnavailable || phase.kind == Case::connectionLost) {
        auto attempts = requiredInteger(payload, "attempts");
        if (!attempts)
            return Error(attempts.error());
        phase.attempts = *attempts;
    }
    return phase;
}

// The factories set just the members their kind uses and leave the others at their defaults, so
// events built from equal arguments compare equal.
ChatRunEvent ChatRunEvent::gatewayRunPrepared(const ChatGatewayRunBinding &binding)
{
    ChatRunEvent event{Case::gatewayRunPrepared};
    event.binding = binding;
    return event;
}

ChatRunEvent ChatRunEvent::sendAcknowledged(const QString &runId)
{
    ChatRunEvent event{Case::sendAcknowledged};
    event.runId = runId;
    return event;
}

ChatRunEvent ChatRunEvent::transportReconnecting(qint64 attempt, qint64 maxAttempts)
{
    ChatRunEvent event{Case::transportReconnecting};
    event.attempt = attempt;
    event.maxAttempts = maxAttempts;
    return event;
}

ChatRunEvent ChatRunEvent::recoveryResumed(bool hasBufferedText)
{
    ChatRunEvent event{Case::recoveryResumed};
    event.hasBufferedText = hasBufferedText;
    return event;
}

// The total goes into attempt, the member shared with reconnecting events; applying passes it to
// connectionLost, where it becomes the phase's attempts.
ChatRunEvent ChatRunEvent::recoveryExhausted(qint64 attempts)
{
    ChatRunEvent event{Case::recoveryExhausted};
    event.attempt = attempts;
    return event;
}

ChatRunEvent ChatRunEvent::reconciliationUnavailable(qint64 attempts)
{
    ChatRunEvent event{Case::reconciliationUnavailable};
    event.attempt = attempts;
    return event;
}

ChatRunState ChatRunState::applying(const ChatRunEvent &event) const
{
    ChatRunState next = *this;
    // A completed, failed or cancelled run ignores later events, the cancellation flag and
    // placement included, so a late delta can't reopen it. connectionLost and recoveryUnavailable
    // are not terminal, so a retry can still leave them.
    if (phase.isTerminal())
        return next;

    using E = ChatRunEvent::Case;
    using P = ChatRunPhase::Case;
    // Apart from the terminal check above and retryRequested, the current phase is not consulted,
    // so events take effect in whatever order the caller applies them. There is no default branch,
    // which lets a compiler warn about an event kind without a case.
    switch (event.kind) {
    case E::gatewayRunPrepared:
        // A new binding replaces the old one whole, run id and epoch included. An event without
        // one keeps the old binding and just resets the phase.
        if (event.binding)
            next.gatewayBinding = *event.binding;
        next.phase = ChatRunPhase::of(P::preparing);
        break;
    case E::sendStarted: next.phase = ChatRunPhase::of(P::sending); break;
    case E::sendAcknowledged:
        // Adds the run id to the binding set by gatewayRunPrepared, so it has to be applied after
        // that event, which would overwrite the id.
        next.gatewayBinding.runId = event.runId;
        next.phase = ChatRunPhase::of(P::waitingForResponse);
        break;
    // Waits for the reply as after an acknowledged send, but leaves the run id as it was, since
    // the event brings none.
    case E::sendDeliveryUnconfirmed: next.phase = ChatRunPhase::of(P::waitingForResponse); break;
    case E::receivedDelta: next.phase = ChatRunPhase::of(P::streaming); break;
    case E::transportReconnecting: next.phase = ChatRunPhase::reconnecting(event.attempt, event.maxAttempts); break;
    case E::transportReconnected: next.phase = ChatRunPhase::of(P::reconciling); break;
    case E::recoveryResumed:
        // Buffered text means the reply has already begun, so the run returns to streaming instead
        // of waiting for a first delta.
        next.phase = ChatRunPhase::of(event.hasBufferedText ? P::streaming : P::waitingForResponse);
        break;
    case E::recoveryExhausted: next.phase = ChatRunPhase::connectionLost(event.attempt); break;
    case E::reconciliationUnavailable: next.phase = ChatRunPhase::recoveryUnavailable(event.attempt); break;
    case E::retryRequested:
        // Reads the phase from before the event: recoveryUnavailable goes back to reconciling,
        // while another open phase, such as connectionLost, starts over at connecting.
        next.phase = ChatRunPhase::of(phase.kind == P::recoveryUnavailable ? P::reconciling : P::connecting);
        break;
    // Records the wish and leaves the phase alone; the run stays open until a completed, failed or
    // cancelled event arrives.
    case E::cancellationRequested: next.cancellationRequested = true; break;
    // One way: no event kind brings a run back to the foreground.
    case E::movedToBackground: next.placement = ChatRunPlacement::background; break;
    case E::completed: next.phase = ChatRunPhase::of(P::completed); break;
    case E::failed: next.phase = ChatRunPhase::of(P::failed); break;
    case E::cancelled: next.phase = ChatRunPhase::of(P::cancelled); break;
    }
    return next;
}

QJsonObject ChatRunState::toJson() const
{
    return {
        {QStringLiteral("identity"), identity.toJson()},
        {QStringLiteral("startedAt"), IsoDateText::milliseconds(startedAt)},
        {QStringLiteral("executionKind"), rawValue(executionKind)},
        {QStringLiteral("gatewayBinding"), gatewayBinding.toJson()},
        {QStringLiteral("placement"), rawValue(placement)},
        {QStringLiteral("phase"), phase.toJson()},
        {QStringLiteral("cancellationRequested"), cancellationRequested},
    };
}

std::expected<ChatRunState, QString> ChatRunState::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("run state is not an object"));
    const QJsonObject object = value.toObject();

    // An absent key yields an undefined value, which is not an object, so the nested reader
    // refuses it the same way as a malformed one.
    auto identity = ChatRunIdentity::fromJson(object.value(QStringLiteral("identity")));
    if (!identity)
        return Error(identity.error());
    auto startedAt = requiredDate(object, "startedAt");
    if (!startedAt)
        return Error(startedAt.error());
    auto kindText = requiredString(object, "executionKind");
    // Missing text and an unknown name both end as nullopt, so the single check below covers the
    // two.
    const auto kind = kindText ? chatRunExecutionKindFromRawValue(*kindText) : std::nullopt;
    if (!kind)
        return Error(QStringLiteral("executionKind is missing or unknown"));
    auto binding = ChatGatewayRunBinding::fromJson(object.value(QStringLiteral("gatewayBinding")));
    if (!binding)
        return Error(binding.error());
    auto placementText = requiredString(object, "placement");
    const auto placement = placementText ? chatRunPlacementFromRawValue(*placementText) : std::nullopt;
    if (!placement)
        return Error(QStringLiteral("placement is missing or unknown"));
    auto phase = ChatRunPhase::fromJson(object.value(QStringLiteral("phase")));
    if (!phase)
        return Error(phase.error());
    const QJsonValue cancellation = object.value(QStringLiteral("cancellationRequested"));
    // Without this check toBool would quietly read a missing or mistyped flag as false.
    if (!cancellation.isBool())
        return missing("cancellationRequested");

    // Filled by position, so this order must follow the member order of ChatRunState.
    return ChatRunState{*identity, *startedAt, *kind, *binding, *placement, *phase, cancellation.toBool()};
}
