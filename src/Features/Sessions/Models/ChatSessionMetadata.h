#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

struct ChatSession;
class QJsonObject;
class QJsonValue;

// The index entry of one chat: what lists, search and session operations
// need without opening the conversation.
struct ChatSessionMetadata
{
    QUuid id;
    QString agentId;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    qint64 messageCount = 0;
    bool isPinned = false;
    bool isArchived = false;
    std::optional<QString> projectId;
    std::optional<QString> projectRoot;
    std::optional<QString> projectDisplayName;

    static ChatSessionMetadata from(const ChatSession &session);

    QJsonObject toJson() const;
    static std::expected<ChatSessionMetadata, QString> fromJson(const QJsonValue &value);

    friend bool operator==(const ChatSessionMetadata &, const ChatSessionMetadata &) = default;
};
// Lists of thousands of entries grow and sort by moving bytes, not by copying each entry.
Q_DECLARE_TYPEINFO(ChatSessionMetadata, Q_RELOCATABLE_TYPE);
