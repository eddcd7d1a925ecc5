/*
 * Reads the gateway's chat history answer into a snapshot of past messages and any run still in
 * progress, and converts that snapshot to and from JSON for keeping. The two readers differ in
 * strictness: `parse` skips or drops history it cannot use, while `fromJson` refuses the whole
 * snapshot if one part is wrong. `latestAssistantMessage` then searches the parsed replies for one
 * within a time window.
 */
#include "GatewayChatRecoverySnapshot.h"

#include "GatewayJsonReaders.h"
#include "GatewayProtocolTimestamp.h"
#include "GatewaySnapshotJson.h"

#include <QJsonArray>

#include <algorithm>

using namespace GatewayJsonReaders;

std::optional<GatewayHistoryMessageSnapshot> parseGatewayHistoryMessage(const QJsonObject &entry)
{
    const QJsonValue inner = entry.value(QLatin1String("message"));
    // An entry either wraps its message in a `message` object or is itself the message.
    const QJsonObject message = inner.isObject() ? inner.toObject() : entry;
    // Lower-casing accepts `Assistant` as `assistant`. A missing role becomes empty text and is
    // turned away with the other roles, such as system messages.
    const QString role = stringValue(message.value(QLatin1String("role"))).value_or(QString()).toLower();
    if (role != QLatin1String("user") && role != QLatin1String("assistant"))
        return std::nullopt;

    GatewayHistoryMessageSnapshot snapshot;
    snapshot.role = role;
    // The id of the outer entry is preferred; the ids inside the message are tried only when it
    // cannot be read. For an unwrapped entry both lookups see the same object.
    snapshot.entryId = stringValue(entry.value(QLatin1String("id")));
    if (!snapshot.entryId)
        snapshot.entryId = stringValue(message.value(QLatin1String("id")));
    if (!snapshot.entryId)
        snapshot.entryId = stringValue(message.value(QLatin1String("entryId")));
    snapshot.idempotencyKey = stringValue(message.value(QLatin1String("idempotencyKey")));
    // The nested metadata is consulted only when the message has no readable key of its own.
    if (const QJsonValue meta = message.value(QLatin1String("__orvane")); !snapshot.idempotencyKey && meta.isObject())
        snapshot.idempotencyKey = stringValue(meta.toObject().value(QLatin1String("idempotencyKey")));
    snapshot.text = extractTextFromMessage(message);
    // The first key present decides, even when its value is unreadable.
    const std::pair<const QJsonObject *, const char *> timestampKeys[] = {
        {&message, "timestamp"}, {&message, "ts"}, {&entry, "timestamp"}, {&entry, "ts"}};
    // The message's own keys come first, so its `ts` beats a `timestamp` on the entry around it.
    // With none of the four keys the timestamp stays unset.
    for (const auto &[object, key] : timestampKeys) {
        if (object->contains(QLatin1String(key))) {
            snapshot.timestamp = GatewayProtocolTimestamp::date(object->value(QLatin1String(key)));
            break;
        }
    }
    return snapshot;
}

std::optional<GatewayChatRecoverySnapshot> GatewayChatRecoverySnapshot::parse(const QJsonObject &rpc)
{
    const QJsonValue payloadValue = rpc.value(QLatin1String("payload"));
    // The mere presence of an `error` key fails the answer, even if its value is null.
    if (rpc.contains(QLatin1String("error")) || !payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();

    GatewayChatRecoverySnapshot snapshot;
    const QJsonArray messages = payload.value(QLatin1String("messages")).toArray();
    // One element that is not an object discards the whole history, whereas an object with an
    // unsupported role is skipped on its own. The run state below is read in either case.
    const bool allObjects = std::all_of(messages.begin(), messages.end(), [](const QJsonValue &v) { return v.isObject(); });
    if (allObjects) {
        for (const QJsonValue &entry : messages) {
            const auto message = parseGatewayHistoryMessage(entry.toObject());
            if (!message)
                continue;
            snapshot.historyMessages.append(*message);
            // Assistant replies are stored twice: here for the search by time, and in
            // `historyMessages` in order with the user's messages.
            if (message->role == QLatin1String("assistant"))
                snapshot.assistantMessages.append({message->text, message->timestamp, message->entryId, message->idempotencyKey});
        }
    }
    if (const QJsonValue inFlight = payload.value(QLatin1String("inFlightRun")); inFlight.isObject()) {
        const QJsonObject run = inFlight.toObject();
        const QJsonValue runId = run.value(QLatin1String("runId"));
        const QJsonValue text = run.value(QLatin1String("text"));
        // Without a string run id the in-flight run is ignored. Empty text is stored as no text,
        // so a run that has not written anything yet has one form only.
        if (runId.isString()) {
            snapshot.inFlightRun = GatewayInFlightRunSnapshot{
                runId.toString(), (text.isString() && !text.toString().isEmpty()) ? std::optional(text.toString()) : std::nullopt};
        }
    }
    const QJsonValue sessionInfo = payload.value(QLatin1String("sessionInfo"));
    // An in-flight run proves activity by itself, so the flag is true even if `sessionInfo` says
    // false or is absent.
    snapshot.hasActiveRun = (sessionInfo.isObject() && boolValue(sessionInfo.toObject().value(QLatin1String("hasActiveRun"))))
                            || snapshot.inFlightRun.has_value();
    return snapshot;
}

// Both ends of the window are inclusive. Undated and blank replies never qualify, and a window
// whose start is after its end matches nothing.
std::optional<GatewayAssistantMessageSnapshot> GatewayChatRecoverySnapshot::latestAssistantMessage(
    const QDateTime &from, const QDateTime &through) const
{
    std::optional<GatewayAssistantMessageSnapshot> latest;
    for (const GatewayAssistantMessageSnapshot &message : assistantMessages) {
        if (!message.timestamp || *message.timestamp < from || *message.timestamp > through
            || message.text.trimmed().isEmpty())
            continue;
        // On equal timestamps the later entry in the list wins: of two replies stamped 10:00:00,
        // the second is returned.
        if (!latest || *message.timestamp >= *latest->timestamp)
            latest = message;
    }
    return latest;
}

using namespace GatewaySnapshotJson;

namespace {

template<typename Record>
QJsonArray toJsonArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// All or nothing: one element that is not an object or fails its own `fromJson` fails the list, so
// a caller never gets a shortened one. An empty array is valid and gives an empty list.
template<typename Record>
std::optional<QList<Record>> fromJsonArray(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Record> records;
    for (const QJsonValue &element : value.toArray()) {
        const auto record = element.isObject() ? Record::fromJson(element.toObject()) : std::nullopt;
        if (!record)
            return std::nullopt;
        records.append(*record);
    }
    return records;
}

} // namespace

QJsonObject GatewayHistoryMessageSnapshot::toJson() const
{
    // Role and text are written directly because `fromJson` requires them; the remaining fields
    // are optional.
    QJsonObject object{{QLatin1String("role"), role}, {QLatin1String("text"), text}};
    insertDate(object, "timestamp", timestamp);
    insertText(object, "entryId", entryId);
    insertText(object, "idempotencyKey", idempotencyKey);
    return object;
}

std::optional<GatewayHistoryMessageSnapshot> GatewayHistoryMessageSnapshot::fromJson(const QJsonObject &object)
{
    const QJsonValue role = object.value(QLatin1String("role"));
    const QJsonValue text = object.value(QLatin1String("text"));
    // Only the types are checked; the role is not limited to user and assistant here as it is when
    // parsing a gateway answer.
    if (!role.isString() || !text.isString())
        return std::nullopt;
    GatewayHistoryMessageSnapshot message{role.toString(), text.toString(), {}, {}, {}};
    // A failed read of an optional field rejects the message and, through `fromJsonArray`, the
    // whole snapshot.
    if (!readOptional(object, "timestamp", message.timestamp) || !readOptional(object, "entryId", message.entryId)
        || !readOptional(object, "idempotencyKey", message.idempotencyKey))
        return std::nullopt;
    return message;
}

QJsonObject GatewayAssistantMessageSnapshot::toJson() const
{
    QJsonObject object{{QLatin1String("text"), text}};
    insertDate(object, "timestamp", timestamp);
    insertText(object, "entryId", entryId);
    insertText(object, "idempotencyKey", idempotencyKey);
    return object;
}

std::optional<GatewayAssistantMessageSnapshot> GatewayAssistantMessageSnapshot::fromJson(const QJsonObject &object)
{
    const QJsonValue text = object.value(QLatin1String("text"));
    // Text must be a string but may be empty; blank replies are filtered out later, in
    // `latestAssistantMessage`.
    if (!text.isString())
        return std::nullopt;
    GatewayAssistantMessageSnapshot message{text.toString(), {}, {}, {}};
    if (!readOptional(object, "timestamp", message.timestamp) || !readOptional(object, "entryId", message.entryId)
        || !readOptional(object, "idempotencyKey", message.idempotencyKey))
        return std::nullopt;
    return message;
}

QJsonObject GatewayInFlightRunSnapshot::toJson() const
{
    // The run id is the one field `fromJson` insists on.
    QJsonObject object{{QLatin1String("runId"), runId}};
    insertText(object, "text", text);
    return object;
}

std::optional<GatewayInFlightRunSnapshot> GatewayInFlightRunSnapshot::fromJson(const QJsonObject &object)
{
    const QJsonValue runId = object.value(QLatin1String("runId"));
    if (!runId.isString())
        return std::nullopt;
    GatewayInFlightRunSnapshot run{runId.toString(), {}};
    if (!readOptional(object, "text", run.text))
        return std::nullopt;
    return run;
}

QJsonObject GatewayChatRecoverySnapshot::toJson() const
{
    QJsonObject object{{QLatin1String("assistantMessages"), toJsonArray(assistantMessages)},
                       {QLatin1String("hasActiveRun"), hasActiveRun},
                       {QLatin1String("historyMessages"), toJsonArray(historyMessages)}};
    // The key is left out when there is no run, and `fromJson` relies on that to tell no run from
    // a damaged one.
    if (inFlightRun)
        object.insert(QLatin1String("inFlightRun"), inFlightRun->toJson());
    return object;
}

std::optional<GatewayChatRecoverySnapshot> GatewayChatRecoverySnapshot::fromJson(const QJsonObject &object)
{
    const auto assistant = fromJsonArray<GatewayAssistantMessageSnapshot>(object.value(QLatin1String("assistantMessages")));
    const auto history = fromJsonArray<GatewayHistoryMessageSnapshot>(object.value(QLatin1String("historyMessages")));
    const QJsonValue hasActiveRun = object.value(QLatin1String("hasActiveRun"));
    // Both lists and the flag must be present. The flag is taken as stored and not worked out
    // again from the in-flight run.
    if (!assistant || !history || !hasActiveRun.isBool())
        return std::nullopt;
    // Filled by position, so these values must follow the order in which the struct declares its
    // members.
    GatewayChatRecoverySnapshot snapshot{*assistant, std::nullopt, hasActiveRun.toBool(), *history};
    // Only an absent key means no run. An explicit null is not undefined, so it goes on to fail
    // the whole snapshot, like any other value that is not a valid run object.
    if (const QJsonValue run = object.value(QLatin1String("inFlightRun")); !run.isUndefined()) {
        snapshot.inFlightRun = run.isObject() ? GatewayInFlightRunSnapshot::fromJson(run.toObject()) : std::nullopt;
        if (!snapshot.inFlightRun)
            return std::nullopt;
    }
    return snapshot;
}
