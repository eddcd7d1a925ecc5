/*
 * Converts an active run into a flat record and moves lists of such records to and from JSON
 * bytes. Writing goes from a run through the record to one object in an array; reading goes back
 * through the same keys, so both directions must change together. A bad element costs that
 * element, while bytes that don't parse to an array mark the whole result corrupt.
 */
#include "Features/Chat/Models/PersistedInFlightRun.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Error = std::unexpected<QString>;
using JsonFieldReaders::firstError;
using JsonFieldReaders::requiredString;
using JsonFieldReaders::requiredUuid;

} // namespace

PersistedInFlightRun PersistedInFlightRun::from(const ChatRunState &run, const std::optional<QString> &agentEmoji)
{
    const ChatGatewayRunBinding &binding = run.gatewayBinding;
    // The values are matched to the struct's fields by position, so reordering the fields means
    // reordering this list. Until the gateway has given a run id, the idempotency key stands in
    // and deliveryAcknowledged is false, which tells a reader which of the two runId holds.
    return {
        binding.runId.value_or(binding.idempotencyKey),
        binding.runId.has_value(),
        binding.sessionKey,
        run.identity.messageId,
        run.identity.sessionId,
        run.identity.agentId,
        agentEmoji,
        binding.startedAt,
    };
}

QJsonObject PersistedInFlightRun::toJson() const
{
    QJsonObject object{
        {QStringLiteral("runId"), runId},
        {QStringLiteral("sessionKey"), sessionKey},
        {QStringLiteral("msgId"), ChatMessage::uuidText(msgId)},
        {QStringLiteral("sessionId"), ChatMessage::uuidText(sessionId)},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("startedAt"), ChatMessage::dateText(startedAt)},
    };
    // An unset optional leaves its key out, so reading back gives unset again rather than false.
    if (deliveryAcknowledged)
        object.insert(QStringLiteral("deliveryAcknowledged"), *deliveryAcknowledged);
    if (agentEmoji)
        object.insert(QStringLiteral("agentEmoji"), *agentEmoji);
    return object;
}

std::expected<PersistedInFlightRun, QString> PersistedInFlightRun::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("in-flight record is not an object"));
    const QJsonObject object = value.toObject();
    auto runId = requiredString(object, "runId");
    auto sessionKey = requiredString(object, "sessionKey");
    auto agentId = requiredString(object, "agentId");
    auto startedText = requiredString(object, "startedAt");
    auto msgId = requiredUuid(object, "msgId");
    auto sessionId = requiredUuid(object, "sessionId");
    // This check must come before the dereferences below, since each of these results may hold an
    // error instead of a value.
    if (auto error = firstError(runId, sessionKey, agentId, startedText, msgId, sessionId))
        return Error(*error);
    // Whole seconds are what we write; a fractional date from elsewhere still reads.
    const auto startedAt = ChatMessage::dateFromText(*startedText);
    if (!startedAt)
        return Error(QStringLiteral("in-flight record has no readable startedAt"));

    // The two nullopt places are deliveryAcknowledged and agentEmoji, filled in below if the
    // object has them.
    PersistedInFlightRun record{*runId, std::nullopt, *sessionKey, *msgId, *sessionId, *agentId, std::nullopt, *startedAt};
    const QJsonValue acknowledged = object.value(QStringLiteral("deliveryAcknowledged"));
    // A missing or null value stays unset; any other non-boolean, such as 1 or "true", rejects the
    // record.
    if (acknowledged.isBool())
        record.deliveryAcknowledged = acknowledged.toBool();
    else if (!acknowledged.isUndefined() && !acknowledged.isNull())
        return Error(QStringLiteral("in-flight record deliveryAcknowledged is not a boolean"));
    const QJsonValue emoji = object.value(QStringLiteral("agentEmoji"));
    if (emoji.isString())
        record.agentEmoji = emoji.toString();
    else if (!emoji.isUndefined() && !emoji.isNull())
        return Error(QStringLiteral("in-flight record agentEmoji is not text"));
    return record;
}

PersistedInFlightRun::DecodedList PersistedInFlightRun::decodeList(const QByteArray &bytes)
{
    DecodedList decoded;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An empty array passes and gives no records with isCorrupt false, so "no runs" stays apart
    // from "unreadable".
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        decoded.isCorrupt = true;
        return decoded;
    }
    for (const QJsonValue &item : document.array()) {
        // The reason for a rejection is dropped here; the caller learns just how many were
        // skipped.
        if (auto record = fromJson(item))
            decoded.records.append(*record);
        else
            ++decoded.skippedRecords;
    }
    return decoded;
}

QByteArray PersistedInFlightRun::encodeList(const QList<PersistedInFlightRun> &records)
{
    QJsonArray array;
    for (const PersistedInFlightRun &record : records)
        array.append(record.toJson());
    // "/" never appears outside strings in JSON, so escaping it everywhere is safe.
    return QJsonDocument(array).toJson(QJsonDocument::Compact).replace("/", "\\/");
}
