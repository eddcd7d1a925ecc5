#include "GatewayChatRecoverySnapshot.h"

#include "GatewayJsonReaders.h"
#include "GatewayProtocolTimestamp.h"

#include <QJsonArray>

#include <algorithm>

using namespace GatewayJsonReaders;

std::optional<GatewayHistoryMessageSnapshot> parseGatewayHistoryMessage(const QJsonObject &entry)
{
    const QJsonValue inner = entry.value(QLatin1String("message"));
    const QJsonObject message = inner.isObject() ? inner.toObject() : entry;
    const QString role = stringValue(message.value(QLatin1String("role"))).value_or(QString()).toLower();
    if (role != QLatin1String("user") && role != QLatin1String("assistant"))
        return std::nullopt;

    GatewayHistoryMessageSnapshot snapshot;
    snapshot.role = role;
    snapshot.entryId = stringValue(entry.value(QLatin1String("id")));
    if (!snapshot.entryId)
        snapshot.entryId = stringValue(message.value(QLatin1String("id")));
    if (!snapshot.entryId)
        snapshot.entryId = stringValue(message.value(QLatin1String("entryId")));
    snapshot.idempotencyKey = stringValue(message.value(QLatin1String("idempotencyKey")));
    if (const QJsonValue meta = message.value(QLatin1String("__orvane")); !snapshot.idempotencyKey && meta.isObject())
        snapshot.idempotencyKey = stringValue(meta.toObject().value(QLatin1String("idempotencyKey")));
    snapshot.text = extractTextFromMessage(message);
    // The first key present decides, even when its value is unreadable.
    const std::pair<const QJsonObject *, const char *> timestampKeys[] = {
        {&message, "timestamp"}, {&message, "ts"}, {&entry, "timestamp"}, {&entry, "ts"}};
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
    if (rpc.contains(QLatin1String("error")) || !payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();

    GatewayChatRecoverySnapshot snapshot;
    const QJsonArray messages = payload.value(QLatin1String("messages")).toArray();
    const bool allObjects = std::all_of(messages.begin(), messages.end(), [](const QJsonValue &v) { return v.isObject(); });
    if (allObjects) {
        for (const QJsonValue &entry : messages) {
            const auto message = parseGatewayHistoryMessage(entry.toObject());
            if (!message)
                continue;
            snapshot.historyMessages.append(*message);
            if (message->role == QLatin1String("assistant"))
                snapshot.assistantMessages.append({message->text, message->timestamp, message->entryId, message->idempotencyKey});
        }
    }
    if (const QJsonValue inFlight = payload.value(QLatin1String("inFlightRun")); inFlight.isObject()) {
        const QJsonObject run = inFlight.toObject();
        const QJsonValue runId = run.value(QLatin1String("runId"));
        const QJsonValue text = run.value(QLatin1String("text"));
        if (runId.isString()) {
            snapshot.inFlightRun = GatewayInFlightRunSnapshot{
                runId.toString(), (text.isString() && !text.toString().isEmpty()) ? std::optional(text.toString()) : std::nullopt};
        }
    }
    const QJsonValue sessionInfo = payload.value(QLatin1String("sessionInfo"));
    snapshot.hasActiveRun = (sessionInfo.isObject() && boolValue(sessionInfo.toObject().value(QLatin1String("hasActiveRun"))))
                            || snapshot.inFlightRun.has_value();
    return snapshot;
}

std::optional<GatewayAssistantMessageSnapshot> GatewayChatRecoverySnapshot::latestAssistantMessage(
    const QDateTime &from, const QDateTime &through) const
{
    std::optional<GatewayAssistantMessageSnapshot> latest;
    for (const GatewayAssistantMessageSnapshot &message : assistantMessages) {
        if (!message.timestamp || *message.timestamp < from || *message.timestamp > through
            || message.text.trimmed().isEmpty())
            continue;
        if (!latest || *message.timestamp >= *latest->timestamp)
            latest = message;
    }
    return latest;
}
