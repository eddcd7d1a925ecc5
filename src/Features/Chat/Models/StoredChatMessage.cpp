/*
 * Turns the raw stored texts into a typed message, field by field, stopping at the first one that
 * fails. The helpers parse optional texts and name the offending key in their errors; toMessage
 * adds which fields are required and moves the large ones across.
 */
#include "Features/Chat/Models/StoredChatMessage.h"

#include "Platform/JsonFieldReaders.h"

namespace {

using Error = std::unexpected<QString>;

Error fieldError(const char *key, const char *what)
{
    return Error(QStringLiteral("key \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

// Has three outcomes: an error for text that doesn't parse, an empty optional for an absent field,
// and the UUID otherwise. Callers must therefore check twice before using the value.
std::expected<std::optional<QUuid>, QString> optionalUuid(const std::optional<QString> &text, const char *key)
{
    if (!text)
        return std::optional<QUuid>();
    const auto uuid = JsonFieldReaders::uuidFromText(*text);
    if (!uuid)
        return fieldError(key, "is not a UUID");
    return uuid;
}

std::expected<std::optional<QDateTime>, QString> optionalDate(const std::optional<QString> &text, const char *key)
{
    if (!text)
        return std::optional<QDateTime>();
    auto date = ChatMessage::dateFromText(*text);
    if (!date)
        return fieldError(key, "is not a date");
    return date;
}

} // namespace

// Callable on an rvalue because it moves fields out. A failure may come after content is already
// moved, so don't reuse the object even then.
std::expected<ChatMessage, QString> StoredChatMessage::toMessage() &&
{
    ChatMessage message;
    auto parsedId = optionalUuid(id, "id");
    if (!parsedId)
        return Error(parsedId.error());
    // The parse succeeded but the field was absent, which is allowed for other UUID fields and not
    // for the id.
    if (!*parsedId)
        return fieldError("id", "is missing");
    message.id = **parsedId;

    if (!role)
        return fieldError("role", "is missing");
    const auto parsedRole = ChatMessage::roleFromRawValue(*role);
    if (!parsedRole)
        return fieldError("role", "has an unknown value");
    message.role = *parsedRole;

    if (!content)
        return fieldError("content", "is missing");
    message.content = std::move(*content);
    message.agentId = std::move(agentId);
    message.agentEmoji = std::move(agentEmoji);
    message.gatewayEntryId = ChatMessage::normalizedIdentity(gatewayEntryId);
    message.idempotencyKey = ChatMessage::normalizedIdentity(idempotencyKey);
    // An absent status keeps the message's default, but an unknown one fails the whole message.
    if (taskStatus) {
        const auto parsedStatus = ChatMessage::statusFromRawValue(*taskStatus);
        if (!parsedStatus)
            return fieldError("taskStatus", "has an unknown value");
        message.taskStatus = *parsedStatus;
    }
    message.attachments = std::move(attachments);

    auto scrollTarget = optionalUuid(scrollTargetId, "scrollTargetId");
    if (!scrollTarget)
        return Error(scrollTarget.error());
    message.scrollTargetId = *scrollTarget;

    auto parsedTimestamp = optionalDate(timestamp, "timestamp");
    auto parsedCompletedAt = optionalDate(completedAt, "completedAt");
    if (auto error = JsonFieldReaders::firstError(parsedTimestamp, parsedCompletedAt))
        return Error(*error);
    message.timestamp = *parsedTimestamp;
    message.completedAt = *parsedCompletedAt;
    message.activityEvents = std::move(activityEvents);
    return message;
}
