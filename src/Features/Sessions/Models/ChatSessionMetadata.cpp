#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"

#include <QJsonObject>
#include <QJsonValue>

using namespace ChatSessionCoding;

ChatSessionMetadata ChatSessionMetadata::from(const ChatSession &session)
{
    return {session.id,       session.agentId,    session.title,     session.createdAt,   session.updatedAt,
            session.messages.size(), session.isPinned, session.isArchived, session.projectId, session.projectRoot,
            session.projectDisplayName};
}

QJsonObject ChatSessionMetadata::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("agentId"), agentId},
        {QStringLiteral("title"), title},
        {QStringLiteral("createdAt"), dateText(createdAt)},
        {QStringLiteral("updatedAt"), dateText(updatedAt)},
        {QStringLiteral("messageCount"), messageCount},
        {QStringLiteral("isPinned"), isPinned},
        {QStringLiteral("isArchived"), isArchived},
    };
    insertIfPresent(object, "projectId", projectId);
    insertIfPresent(object, "projectRoot", projectRoot);
    insertIfPresent(object, "projectDisplayName", projectDisplayName);
    return object;
}

std::expected<ChatSessionMetadata, QString> ChatSessionMetadata::fromJson(const QJsonValue &value)
{
    using Error = std::unexpected<QString>;
    if (!value.isObject())
        return Error(QStringLiteral("index entry is not an object"));
    const QJsonObject object = value.toObject();

    auto id = requiredUuid(object, "id");
    auto agentId = requiredString(object, "agentId");
    auto title = requiredString(object, "title");
    auto createdAt = requiredDate(object, "createdAt");
    auto updatedAt = requiredDate(object, "updatedAt");
    auto messageCount = requiredInteger(object, "messageCount");
    auto isPinned = requiredBool(object, "isPinned");
    auto isArchived = requiredBool(object, "isArchived");
    auto projectId = optionalString(object, "projectId");
    auto projectRoot = optionalString(object, "projectRoot");
    auto projectDisplayName = optionalString(object, "projectDisplayName");

    if (!id)
        return Error(id.error());
    for (const auto *text : {&agentId, &title}) {
        if (!*text)
            return Error(text->error());
    }
    for (const auto *date : {&createdAt, &updatedAt}) {
        if (!*date)
            return Error(date->error());
    }
    if (!messageCount)
        return Error(messageCount.error());
    for (const auto *flag : {&isPinned, &isArchived}) {
        if (!*flag)
            return Error(flag->error());
    }
    for (const auto *text : {&projectId, &projectRoot, &projectDisplayName}) {
        if (!*text)
            return Error(text->error());
    }
    return ChatSessionMetadata{*id,           *agentId,    *title,      *createdAt,   *updatedAt, *messageCount,
                               *isPinned,     *isArchived, *projectId,  *projectRoot, *projectDisplayName};
}
