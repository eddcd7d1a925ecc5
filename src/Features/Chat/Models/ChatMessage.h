#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <optional>

// One message of a chat: the user's turn or an assistant reply. Its JSON form
// is part of the chat session files.
struct ChatMessage
{
    enum class ChatRole { user, assistant };
    enum class TaskStatus { loading, background, completed, timedOut, cancelled };

    QUuid id;
    ChatRole role = ChatRole::user;
    QString content;
    std::optional<QString> agentId;
    std::optional<QString> agentEmoji;
    QList<QUrl> attachments;
    TaskStatus taskStatus = TaskStatus::completed;
    std::optional<QUuid> scrollTargetId;
    std::optional<QDateTime> timestamp;
    std::optional<QDateTime> completedAt;
    QList<ChatActivityEvent> activityEvents;
    std::optional<QString> gatewayEntryId;
    std::optional<QString> idempotencyKey;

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
