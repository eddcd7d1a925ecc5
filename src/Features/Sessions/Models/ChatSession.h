#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

class QJsonObject;
class QJsonValue;

// One chat with its whole conversation; equal to the content of its file.
struct ChatSession
{
    QUuid id;
    QString agentId;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<ChatMessage> messages;
    bool isPinned = false;
    bool isArchived = false;
    std::optional<QString> projectId;
    std::optional<QString> projectRoot;
    std::optional<QString> projectDisplayName;
    std::optional<QString> gatewaySessionId;

    // The title of every chat until its first user message names it.
    static QString defaultTitle();
    // From the first user message only: line feeds become spaces, horizontal
    // blanks are trimmed, and more than maxLength characters are cut with "…".
    static QString deriveTitle(const QList<ChatMessage> &messages, int maxLength);

    QJsonObject toJson() const;
    static std::expected<ChatSession, QString> fromJson(const QJsonValue &value);

    friend bool operator==(const ChatSession &, const ChatSession &) = default;
};
