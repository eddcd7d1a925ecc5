/*
 * Turns an `agent.wait` answer into a run status and stores that status as JSON. parse copies the
 * payload's fields first and then picks the state from them: cancellation is tested before the
 * reported status, and a timeout is judged by the other evidence in the payload. toJson and
 * fromJson carry the finished record, state included, so reading a stored record does not judge
 * the run again.
 */
#include "GatewayChatRunStatusSnapshot.h"

#include "GatewayJsonReaders.h"
#include "GatewayProtocolTimestamp.h"
#include "GatewaySnapshotJson.h"

#include <QStringList>

using namespace GatewayJsonReaders;

namespace {

// A value that is not a string and a string of blanks both come back as absent, so callers can
// treat presence as meaning.
std::optional<QString> trimmedString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return GatewayChatRunStatusSnapshot::nonEmpty(value.toString());
}

// Splits on whatever is not a letter or digit, so "user_aborted" gives "user" and "aborted", while
// "abortive" stays one word and does not match "abort".
QStringList words(const QString &text)
{
    QStringList result;
    QString current;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    // The last word has no separator after it and would be lost without this step.
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Decides whether a wait that timed out left the run alive or found it dead. The order matters: a
// pending error keeps the run running even when an end time is present. The fields of s must be
// filled before the call, because an absent one counts as missing evidence.
GatewayChatRunState stateAfterTimeout(const GatewayChatRunStatusSnapshot &s)
{
    if (s.pendingError)
        return GatewayChatRunState::running;
    if (s.endedAt)
        return GatewayChatRunState::failed;
    // Any of these shows that the run got past waiting. A start time alone is not counted, so a
    // payload with just startedAt still ends as running.
    if (s.errorMessage || s.stopReason || s.livenessState || s.providerStarted.value_or(false) || s.yielded || s.aborted)
        return GatewayChatRunState::failed;
    // Example: phase "Provider" is lowered to "provider" and gives failed, while "queue" or no
    // phase at all falls through to running.
    const QString phase = s.timeoutPhase.value_or(QString()).toLower();
    if (phase == QLatin1String("preflight") || phase == QLatin1String("provider") || phase == QLatin1String("post_turn"))
        return GatewayChatRunState::failed;
    return GatewayChatRunState::running;
}

} // namespace

QString gatewayChatRunStateRawValue(GatewayChatRunState state)
{
    switch (state) {
    case GatewayChatRunState::running:
        return QStringLiteral("running");
    case GatewayChatRunState::completed:
        return QStringLiteral("completed");
    case GatewayChatRunState::failed:
        return QStringLiteral("failed");
    case GatewayChatRunState::cancelled:
        return QStringLiteral("cancelled");
    case GatewayChatRunState::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new state is not handled above.
    return {};
}

std::optional<GatewayChatRunState> gatewayChatRunStateFromRawValue(const QString &raw)
{
    // Searches with the forward mapping, so the two directions cannot disagree on spelling. A new
    // state must be added to this list too, or records stored with it can no longer be read back.
    // The match is exact, case included.
    for (const GatewayChatRunState state : {GatewayChatRunState::running, GatewayChatRunState::completed,
                                            GatewayChatRunState::failed, GatewayChatRunState::cancelled,
                                            GatewayChatRunState::unknown}) {
        if (gatewayChatRunStateRawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

std::optional<QString> GatewayChatRunStatusSnapshot::nonEmpty(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString value = text->trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// Tells a deliberate stop from a failure by the words of the stop reason. gatewayStatus is
// compared as it stands, so the caller passes it in lower case, as parse does. Without a stop
// reason the answer is false, even when aborted is set.
bool GatewayChatRunStatusSnapshot::isCancellation(const std::optional<QString> &gatewayStatus,
                                                  const std::optional<QString> &stopReason, bool aborted)
{
    if (!stopReason)
        return false;
    const QString reason = stopReason->toLower();
    const QStringList reasonWords = words(reason);
    static const QStringList cancelWords = {QStringLiteral("abort"),    QStringLiteral("aborted"),
                                            QStringLiteral("cancel"),   QStringLiteral("canceled"),
                                            QStringLiteral("cancelled"), QStringLiteral("kill"),
                                            QStringLiteral("killed")};
    // Whole words decide here whatever the status is: "Cancelled by user" matches through
    // "cancelled", "killswitch" does not.
    for (const QString &word : reasonWords) {
        if (cancelWords.contains(word))
            return true;
    }
    // "rpc" and "stop" are ambiguous, so they count only after a timeout. With status "ok" and
    // reason "stop" the run is not cancelled and parse reports it as completed.
    if (gatewayStatus != QStringLiteral("timeout"))
        return false;
    if (reason == QLatin1String("rpc") || reason == QLatin1String("stop"))
        return true;
    // Inside a longer reason these words need the aborted flag as well: "stop requested" after a
    // timeout counts as a cancellation only when aborted is true.
    return aborted && (reasonWords.contains(QStringLiteral("rpc")) || reasonWords.contains(QStringLiteral("stop")));
}

bool GatewayChatRunStatusSnapshot::indicatesNoRegisteredRun() const
{
    // providerStarted must be reported as false; an absent value does not equal false and makes
    // the whole test fail. Every other sign of life has to be missing too.
    return state == GatewayChatRunState::running && timeoutPhase.value_or(QString()).toLower() == QLatin1String("queue")
           && providerStarted == false && !startedAt && !endedAt && !errorMessage && !stopReason && !livenessState
           && !yielded && !pendingError && !aborted;
}

std::optional<GatewayChatRunStatusSnapshot> GatewayChatRunStatusSnapshot::parse(const QJsonObject &rpc)
{
    const QJsonValue payloadValue = rpc.value(QLatin1String("payload"));
    // The mere presence of an `error` key rejects the frame, even if its value is null.
    if (rpc.contains(QLatin1String("error")) || !payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();
    const QJsonValue runId = payload.value(QLatin1String("runId"));
    if (!runId.isString())
        return std::nullopt;

    GatewayChatRunStatusSnapshot s;
    s.runId = runId.toString();
    s.startedAt = GatewayProtocolTimestamp::date(payload.value(QLatin1String("startedAt")));
    s.endedAt = GatewayProtocolTimestamp::date(payload.value(QLatin1String("endedAt")));
    // The presence of `error` decides, not its content: when the key exists, errorMessage is not
    // consulted, even if `error` yields no text.
    const QJsonValue errorValue = payload.contains(QLatin1String("error")) ? payload.value(QLatin1String("error"))
                                                                         : payload.value(QLatin1String("errorMessage"));
    s.errorMessage = nonEmpty(gatewayErrorMessage(errorValue));
    s.stopReason = trimmedString(payload.value(QLatin1String("stopReason")));
    s.timeoutPhase = trimmedString(payload.value(QLatin1String("timeoutPhase")));
    s.livenessState = trimmedString(payload.value(QLatin1String("livenessState")));
    // Stays absent unless a real boolean was sent, which keeps "not reported" apart from "reported
    // as false".
    if (const QJsonValue started = payload.value(QLatin1String("providerStarted")); started.isBool())
        s.providerStarted = started.toBool();
    s.yielded = boolValue(payload.value(QLatin1String("yielded")));
    s.pendingError = boolValue(payload.value(QLatin1String("pendingError")));
    s.aborted = boolValue(payload.value(QLatin1String("aborted")));

    const QJsonValue statusValue = payload.value(QLatin1String("status"));
    const std::optional<QString> status = statusValue.isString() ? std::optional(statusValue.toString().trimmed().toLower())
                                                                 : std::nullopt;
    // Cancellation comes first and overrides the status: "error" with stop reason "aborted"
    // becomes cancelled, not failed. It also applies when the status is missing.
    if (isCancellation(status, s.stopReason, s.aborted))
        s.state = GatewayChatRunState::cancelled;
    else if (!status)
        s.state = GatewayChatRunState::unknown;
    else if (*status == QLatin1String("ok"))
        s.state = GatewayChatRunState::completed;
    else if (*status == QLatin1String("error"))
        s.state = GatewayChatRunState::failed;
    else if (*status == QLatin1String("timeout"))
        s.state = stateAfterTimeout(s);
    else if (*status == QLatin1String("pending"))
        s.state = GatewayChatRunState::running;
    else
        s.state = GatewayChatRunState::unknown;
    return s;
}

using namespace GatewaySnapshotJson;

// Writes the required fields unconditionally. fromJson refuses a record that lacks one of them, so
// both methods must change together.
QJsonObject GatewayChatRunStatusSnapshot::toJson() const
{
    QJsonObject object{{QLatin1String("runId"), runId},
                       {QLatin1String("state"), gatewayChatRunStateRawValue(state)},
                       {QLatin1String("yielded"), yielded},
                       {QLatin1String("pendingError"), pendingError},
                       {QLatin1String("aborted"), aborted}};
    insertDate(object, "startedAt", startedAt);
    insertDate(object, "endedAt", endedAt);
    insertText(object, "errorMessage", errorMessage);
    insertText(object, "stopReason", stopReason);
    insertText(object, "timeoutPhase", timeoutPhase);
    insertText(object, "livenessState", livenessState);
    if (providerStarted)
        object.insert(QLatin1String("providerStarted"), *providerStarted);
    return object;
}

// Restores a record written by toJson. It is strict: a missing or mistyped required field, or an
// unknown state name, rejects the whole record instead of filling in a default.
std::optional<GatewayChatRunStatusSnapshot> GatewayChatRunStatusSnapshot::fromJson(const QJsonObject &object)
{
    const QJsonValue runId = object.value(QLatin1String("runId"));
    const auto state = gatewayChatRunStateFromRawValue(object.value(QLatin1String("state")).toString());
    const QJsonValue yielded = object.value(QLatin1String("yielded"));
    const QJsonValue pendingError = object.value(QLatin1String("pendingError"));
    const QJsonValue aborted = object.value(QLatin1String("aborted"));
    if (!runId.isString() || !object.value(QLatin1String("state")).isString() || !state || !yielded.isBool()
        || !pendingError.isBool() || !aborted.isBool())
        return std::nullopt;
    GatewayChatRunStatusSnapshot s;
    s.runId = runId.toString();
    s.state = *state;
    s.yielded = yielded.toBool();
    s.pendingError = pendingError.toBool();
    s.aborted = aborted.toBool();
    // A single optional field that cannot be read drops the record, and the chain stops at the
    // first such field. The half-filled s is then discarded.
    const bool readable = readOptional(object, "startedAt", s.startedAt) && readOptional(object, "endedAt", s.endedAt)
                          && readOptional(object, "errorMessage", s.errorMessage)
                          && readOptional(object, "stopReason", s.stopReason)
                          && readOptional(object, "timeoutPhase", s.timeoutPhase)
                          && readOptional(object, "livenessState", s.livenessState)
                          && readOptional(object, "providerStarted", s.providerStarted);
    if (!readable)
        return std::nullopt;
    return s;
}
