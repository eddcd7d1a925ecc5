#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"
#include "Features/Chat/Models/ChatMessage.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// A message's fields as its chat file spells them, each of the type the file
// must give it but not yet checked for meaning: what the JSON reader and the
// chat file's direct reader both hand over.
struct StoredChatMessage
{
    std::optional<QString> id;
    std::optional<QString> role;
    std::optional<QString> content;
    std::optional<QString> agentId;
    std::optional<QString> agentEmoji;
    std::optional<QString> taskStatus;
    std::optional<QString> gatewayEntryId;
    std::optional<QString> idempotencyKey;
    std::optional<QString> scrollTargetId;
    std::optional<QString> timestamp;
    std::optional<QString> completedAt;
    QList<QUrl> attachments;
    QList<ChatActivityEvent> activityEvents;

    // The message, or the first field in a fixed order that is missing or
    // means nothing, e.g. `key "id" is not a UUID`.
    std::expected<ChatMessage, QString> toMessage() &&;
};
