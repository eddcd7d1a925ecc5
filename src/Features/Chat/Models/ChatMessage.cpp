/*
 * Converts chat messages to and from their JSON form and makes changed copies of them. Reading
 * goes in three steps: one pass sorts the object's values into MessageFields, the field readers
 * check their JSON types, and a StoredChatMessage turns the result into a message. Writing goes
 * straight from the message to an object and leaves out optional values that are not set. The
 * with... methods leave the original untouched and return a copy.
 */
#include "Features/Chat/Models/ChatMessage.h"

#include "Features/Chat/Models/StoredChatMessage.h"
#include "Platform/IsoDateText.h"
#include "Platform/JsonFieldReaders.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace {

using namespace JsonFieldReaders;
using Error = std::unexpected<QString>;

// keyError("role", "is not a string") reads: key "role" is not a string.
Error keyError(const char *key, const char *what)
{
    return Error(QStringLiteral("key \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

// A message's fields, taken in one pass over its object: a chat file holds
// thousands of messages, and a lookup per field searched the keys again for each.
struct MessageFields
{
    // A default QJsonValue is null, so each member starts as undefined instead, the same value
    // QJsonObject gives for a missing key.
    QJsonValue id{QJsonValue::Undefined};
    QJsonValue role{QJsonValue::Undefined};
    QJsonValue content{QJsonValue::Undefined};
    QJsonValue agentId{QJsonValue::Undefined};
    QJsonValue agentEmoji{QJsonValue::Undefined};
    QJsonValue taskStatus{QJsonValue::Undefined};
    QJsonValue gatewayEntryId{QJsonValue::Undefined};
    QJsonValue idempotencyKey{QJsonValue::Undefined};
    QJsonValue attachments{QJsonValue::Undefined};
    QJsonValue scrollTargetId{QJsonValue::Undefined};
    QJsonValue timestamp{QJsonValue::Undefined};
    QJsonValue completedAt{QJsonValue::Undefined};
    QJsonValue activityEvents{QJsonValue::Undefined};
};

MessageFields messageFields(const QJsonObject &object)
{
    using Field = QJsonValue MessageFields::*;
    // Maps each key to the member that receives its value, built once on the first call. A new
    // field needs both a member above and an entry here, or its key is skipped like an unknown
    // one.
    static const QHash<QString, Field> fieldsByKey{
        {QStringLiteral("id"), &MessageFields::id},
        {QStringLiteral("role"), &MessageFields::role},
        {QStringLiteral("content"), &MessageFields::content},
        {QStringLiteral("agentId"), &MessageFields::agentId},
        {QStringLiteral("agentEmoji"), &MessageFields::agentEmoji},
        {QStringLiteral("taskStatus"), &MessageFields::taskStatus},
        {QStringLiteral("gatewayEntryId"), &MessageFields::gatewayEntryId},
        {QStringLiteral("idempotencyKey"), &MessageFields::idempotencyKey},
        {QStringLiteral("attachments"), &MessageFields::attachments},
        {QStringLiteral("scrollTargetId"), &MessageFields::scrollTargetId},
        {QStringLiteral("timestamp"), &MessageFields::timestamp},
        {QStringLiteral("completedAt"), &MessageFields::completedAt},
        {QStringLiteral("activityEvents"), &MessageFields::activityEvents},
    };
    MessageFields fields;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Keys without an entry are ignored, so extra data in an object does not make the read
        // fail.
        if (const auto field = fieldsByKey.constFind(it.key()); field != fieldsByKey.cend())
            fields.*(*field) = it.value();
    }
    return fields;
}

// As JsonFieldReaders::optionalString, over a field already taken. Named apart
// from the readers: in a unity build their names would hide the readers' ones.
std::expected<std::optional<QString>, QString> optionalStringField(const QJsonValue &value, const char *key)
{
    // Absence is a success holding an empty optional, distinct from the error for a wrong type.
    if (isAbsent(value))
        return std::optional<QString>();
    if (!value.isString())
        return keyError(key, "is not a string");
    return std::optional<QString>(value.toString());
}

// One bad entry fails the whole list instead of being dropped; an absent value gives an empty
// list.
std::expected<QList<QUrl>, QString> attachmentsField(const QJsonValue &value)
{
    QList<QUrl> urls;
    if (isAbsent(value))
        return urls;
    if (!value.isArray())
        return keyError("attachments", "is not an array");
    for (const QJsonValue &item : value.toArray()) {
        const QUrl url(item.toString(), QUrl::StrictMode);
        if (!item.isString() || !url.isValid() || url.isRelative())
            return keyError("attachments", "holds a value that is not an absolute URL");
        urls.append(url);
    }
    return urls;
}

// Like the attachments, one unreadable event fails the list, and its own error text is passed on
// unchanged.
std::expected<QList<ChatActivityEvent>, QString> eventsField(const QJsonValue &value)
{
    QList<ChatActivityEvent> events;
    if (isAbsent(value))
        return events;
    if (!value.isArray())
        return keyError("activityEvents", "is not an array");
    for (const QJsonValue &item : value.toArray()) {
        auto event = ChatActivityEvent::fromJson(item);
        if (!event)
            return Error(event.error());
        events.append(*event);
    }
    return events;
}

// A template, because the message's optional fields have several types; each only needs a test for
// presence and a dereference.
template <typename Optional>
void insertIfPresent(QJsonObject &object, const char *key, const Optional &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

} // namespace

// Without newContent the text stays; an empty string is a value and does clear it. The copy's
// gateway identities are also trimmed, with blank ones dropped.
ChatMessage ChatMessage::withTaskStatus(TaskStatus status, const std::optional<QString> &newContent) const
{
    ChatMessage copy = *this;
    copy.taskStatus = status;
    if (newContent)
        copy.content = *newContent;
    copy.gatewayEntryId = normalizedIdentity(gatewayEntryId);
    copy.idempotencyKey = normalizedIdentity(idempotencyKey);
    return copy;
}

ChatMessage ChatMessage::withGatewayIdentity(const std::optional<QString> &entryId,
                                             const std::optional<QString> &key) const
{
    // Taken out as std::optional first, so the choices and comparisons below work on one common
    // type.
    const std::optional<QString> ownEntryId = gatewayEntryId;
    const std::optional<QString> ownKey = idempotencyKey;
    // The message's own value wins over the argument: with no entry id and the key "k1", the
    // arguments " e7 " and "k2" give the entry id "e7" and leave the key "k1".
    const auto resolvedEntryId = ownEntryId ? ownEntryId : normalizedIdentity(entryId);
    const auto resolvedKey = ownKey ? ownKey : normalizedIdentity(key);
    // Nothing was added, so the message is returned exactly as it is, without trimming its own
    // values.
    if (resolvedEntryId == ownEntryId && resolvedKey == ownKey)
        return *this;
    ChatMessage copy = *this;
    copy.gatewayEntryId = normalizedIdentity(resolvedEntryId);
    copy.idempotencyKey = normalizedIdentity(resolvedKey);
    return copy;
}

std::optional<QString> ChatMessage::normalizedIdentity(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A linear search; should an id occur twice, the first position is returned.
qsizetype ChatMessage::indexOf(const QList<ChatMessage> &messages, const QUuid &messageId)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].id == messageId)
            return i;
    }
    return -1;
}

QString ChatMessage::roleRawValue(ChatRole role)
{
    return role == ChatRole::user ? QStringLiteral("user") : QStringLiteral("assistant");
}

// The comparison is exact and case-sensitive, so "User" gives no role.
std::optional<ChatMessage::ChatRole> ChatMessage::roleFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("user"))
        return ChatRole::user;
    if (raw == QLatin1String("assistant"))
        return ChatRole::assistant;
    return std::nullopt;
}

// Loading and background are the two states in which a run may still change the message.
bool ChatMessage::isFinished(TaskStatus status)
{
    return status == TaskStatus::completed || status == TaskStatus::timedOut || status == TaskStatus::cancelled;
}

QString ChatMessage::statusRawValue(TaskStatus status)
{
    switch (status) {
    case TaskStatus::loading: return QStringLiteral("loading");
    case TaskStatus::background: return QStringLiteral("background");
    case TaskStatus::completed: return QStringLiteral("completed");
    case TaskStatus::timedOut: return QStringLiteral("timedOut");
    case TaskStatus::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

// Compares against statusRawValue(), so both directions share one spelling. A new status must also
// join this list, or text written for it cannot be read back.
std::optional<ChatMessage::TaskStatus> ChatMessage::statusFromRawValue(const QString &raw)
{
    for (TaskStatus status : {TaskStatus::loading, TaskStatus::background, TaskStatus::completed,
                              TaskStatus::timedOut, TaskStatus::cancelled}) {
        if (raw == statusRawValue(status))
            return status;
    }
    return std::nullopt;
}

QString ChatMessage::uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString ChatMessage::dateText(const QDateTime &date)
{
    return IsoDateText::seconds(date);
}

// The fixed form is tried first, then Qt's general ISO parser. In that fallback 12:00 at +02:00
// becomes 10:00 UTC, and a text without a zone is taken as local time before the conversion.
std::optional<QDateTime> ChatMessage::dateFromText(const QString &text)
{
    if (auto date = IsoDateText::fromFixedUtcText(text))
        return date;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

QJsonObject ChatMessage::toJson() const
{
    QJsonArray attachmentArray;
    // Full encoding writes a space as %20, for instance, which keeps the text acceptable to the
    // strict parser in attachmentsField().
    for (const QUrl &url : attachments)
        attachmentArray.append(url.toString(QUrl::FullyEncoded));
    QJsonArray eventArray;
    for (const ChatActivityEvent &event : activityEvents)
        eventArray.append(event.toJson());

    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("role"), roleRawValue(role)},
        {QStringLiteral("content"), content},
        {QStringLiteral("attachments"), attachmentArray},
        {QStringLiteral("taskStatus"), statusRawValue(taskStatus)},
        {QStringLiteral("activityEvents"), eventArray},
    };
    // From here on, a key appears only when its value is set. The two list keys above are written
    // even when empty.
    insertIfPresent(object, "agentId", agentId);
    insertIfPresent(object, "agentEmoji", agentEmoji);
    // Ids and dates need converting to text first, so they cannot go through insertIfPresent().
    if (scrollTargetId)
        object.insert(QStringLiteral("scrollTargetId"), uuidText(*scrollTargetId));
    if (timestamp)
        object.insert(QStringLiteral("timestamp"), dateText(*timestamp));
    if (completedAt)
        object.insert(QStringLiteral("completedAt"), dateText(*completedAt));
    insertIfPresent(object, "gatewayEntryId", gatewayEntryId);
    insertIfPresent(object, "idempotencyKey", idempotencyKey);
    return object;
}

// Settles JSON types only; what the texts mean is left to the conversion at the end.
std::expected<ChatMessage, QString> ChatMessage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("message is not an object"));
    const MessageFields fields = messageFields(value.toObject());
    auto id = optionalStringField(fields.id, "id");
    auto role = optionalStringField(fields.role, "role");
    auto content = optionalStringField(fields.content, "content");
    auto agentId = optionalStringField(fields.agentId, "agentId");
    auto agentEmoji = optionalStringField(fields.agentEmoji, "agentEmoji");
    auto status = optionalStringField(fields.taskStatus, "taskStatus");
    auto entryId = optionalStringField(fields.gatewayEntryId, "gatewayEntryId");
    auto key = optionalStringField(fields.idempotencyKey, "idempotencyKey");
    auto attachments = attachmentsField(fields.attachments);
    auto scrollTarget = optionalStringField(fields.scrollTargetId, "scrollTargetId");
    auto timestamp = optionalStringField(fields.timestamp, "timestamp");
    auto completedAt = optionalStringField(fields.completedAt, "completedAt");
    auto events = eventsField(fields.activityEvents);
    // Must come before the dereferences below: an expected that holds an error has no value to
    // read.
    if (auto error = firstError(id, role, content, agentId, agentEmoji, status, entryId, key, attachments, scrollTarget,
                                timestamp, completedAt, events))
        return Error(*error);
    // Designated initializers must follow the order in which StoredChatMessage declares its
    // members, so a reordering there has to be repeated here.
    StoredChatMessage stored{.id = *id,
                             .role = *role,
                             .content = *content,
                             .agentId = *agentId,
                             .agentEmoji = *agentEmoji,
                             .taskStatus = *status,
                             .gatewayEntryId = *entryId,
                             .idempotencyKey = *key,
                             .scrollTargetId = *scrollTarget,
                             .timestamp = *timestamp,
                             .completedAt = *completedAt,
                             .attachments = *attachments,
                             .activityEvents = *events};
    // An absent id or an unknown role text gets this far without an error; toMessage() has to deal
    // with it.
    return std::move(stored).toMessage();
}
