#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"
#include "Features/Chat/Models/NullableValue.h"
#include "Features/Chat/Models/SharedList.h"
#include "Features/Chat/Models/SharedOptional.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <optional>

// One message of a chat: the user's turn or an assistant reply. Its JSON form
// is part of the chat session files. A long chat holds tens of thousands, so
// each field is kept compact: optional texts and dates in their own null
// state, and what most messages lack (emoji, gateway entry, scroll target,
// attachments, activity) behind a pointer that stays null until it is set.
struct ChatMessage
{
    enum class ChatRole : quint8 { user, assistant };
    enum class TaskStatus : quint8 { loading, background, completed, timedOut, cancelled };

    ChatMessage() = default;
    ChatMessage(const QUuid &id, ChatRole role, const QString &content) : id(id), role(role), content(content) {}

    QUuid id;
    ChatRole role = ChatRole::user;
    TaskStatus taskStatus = TaskStatus::completed;
    QString content;
    NullableText agentId;
    SharedOptional<QString> agentEmoji;
    SharedList<QUrl> attachments;
    SharedOptional<QUuid> scrollTargetId;
    NullableDate timestamp;
    NullableDate completedAt;
    SharedList<ChatActivityEvent> activityEvents;
    SharedOptional<QString> gatewayEntryId;
    NullableText idempotencyKey;

    ChatMessage withTaskStatus(TaskStatus status, const std::optional<QString> &newContent = std::nullopt) const;
    // Fills in only what the message lacks; values it has are never replaced.
    ChatMessage withGatewayIdentity(const std::optional<QString> &entryId,
                                    const std::optional<QString> &key) const;
    // Trimmed, or nothing when absent or blank.
    static std::optional<QString> normalizedIdentity(const std::optional<QString> &value);
    // Position of the message with that id in the list, or -1.
    static qsizetype indexOf(const QList<ChatMessage> &messages, const QUuid &messageId);

    static QString roleRawValue(ChatRole role);
    static std::optional<ChatRole> roleFromRawValue(const QString &raw);
    static QString statusRawValue(TaskStatus status);
    static std::optional<TaskStatus> statusFromRawValue(const QString &raw);
    // Completed, timed out or cancelled: the run will not change the message again.
    static bool isFinished(TaskStatus status);

    // Upper-case 36-character form used on disk and in tags.
    static QString uuidText(const QUuid &uuid);
    // Dates in the session files: ISO 8601, whole seconds, zone letter Z.
    static QString dateText(const QDateTime &date);
    static std::optional<QDateTime> dateFromText(const QString &text);

    QJsonObject toJson() const;
    static std::expected<ChatMessage, QString> fromJson(const QJsonValue &value);

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};
