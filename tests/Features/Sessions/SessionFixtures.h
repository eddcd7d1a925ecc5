/*
 * Makes messages, chats and index entries with random ids and fixed dates, so that tests control
 * the order of chats without depending on the clock.
 */
#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QDateTime>
#include <QUuid>

namespace SessionFixtures {

// The minute has to lie between 0 and 59, since QTime is invalid outside that range.
inline QDateTime at(int minute)
{
    return QDateTime(QDate(2025, 3, 1), QTime(8, minute, 0), Qt::UTC);
}

inline ChatMessage message(ChatMessage::ChatRole role, const QString &content,
                           ChatMessage::TaskStatus status = ChatMessage::TaskStatus::completed)
{
    ChatMessage result;
    result.id = QUuid::createUuid();
    result.role = role;
    result.content = content;
    result.taskStatus = status;
    return result;
}

inline ChatMessage user(const QString &content)
{
    return message(ChatMessage::ChatRole::user, content);
}

inline ChatMessage reply(const QString &content)
{
    return message(ChatMessage::ChatRole::assistant, content);
}

// Holds one user message and one reply, so the chat is never empty. Creation and update share the
// same minute.
inline ChatSession session(const QString &agentId, const QString &title = QStringLiteral("Chat"), int minute = 0)
{
    ChatSession result;
    result.id = QUuid::createUuid();
    result.agentId = agentId;
    result.title = title;
    result.createdAt = at(minute);
    result.updatedAt = at(minute);
    result.messages = {user(QStringLiteral("hello")), reply(QStringLiteral("hi"))};
    return result;
}

// Only the update time varies, while creation stays at 08:00. An entry for minute 5 is titled
// "Chat 5" and was updated at 08:05, so the title shows its place in a sorted list.
inline ChatSessionMetadata entry(const QString &agentId, int updatedMinute, bool pinned = false, bool archived = false,
                                 std::optional<QString> projectId = std::nullopt)
{
    ChatSessionMetadata result;
    result.id = QUuid::createUuid();
    result.agentId = agentId;
    result.title = QStringLiteral("Chat %1").arg(updatedMinute);
    result.createdAt = at(0);
    result.updatedAt = at(updatedMinute);
    result.isPinned = pinned;
    result.isArchived = archived;
    result.projectId = std::move(projectId);
    return result;
}

} // namespace SessionFixtures
