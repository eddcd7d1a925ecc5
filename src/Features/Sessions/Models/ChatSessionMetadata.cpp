/*
 * Builds index entries from whole chats and converts them to and from JSON. The fields shared with
 * other records go through ChatSessionCoding; the message count is added and read here.
 */
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"

#include <QJsonObject>
#include <QJsonValue>

using namespace ChatSessionCoding;

ChatSessionMetadata ChatSessionMetadata::from(const ChatSession &session)
{
    // Values are matched to fields by position, so this order must follow the struct's
    // declaration; swapping two of the same type would still compile.
    return {session.id,       session.agentId,    session.title,     session.createdAt,   session.updatedAt,
            session.messages.size(), session.isPinned, session.isArchived, session.projectId, session.projectRoot,
            session.projectDisplayName};
}

QJsonObject ChatSessionMetadata::toJson() const
{
    QJsonObject object = sharedFields(*this);
    object.insert(QStringLiteral("messageCount"), messageCount);
    return object;
}

std::expected<ChatSessionMetadata, QString> ChatSessionMetadata::fromJson(const QJsonValue &value)
{
    using Error = std::unexpected<QString>;
    if (!value.isObject())
        return Error(QStringLiteral("index entry is not an object"));
    const QJsonObject object = value.toObject();

    ChatSessionMetadata metadata;
    // The first field that fails ends the read with its error text, so a half-filled entry is not
    // returned.
    if (auto shared = readSharedFields(object, metadata); !shared)
        return Error(shared.error());
    auto messageCount = requiredInteger(object, "messageCount");
    if (!messageCount)
        return Error(messageCount.error());
    metadata.messageCount = *messageCount;
    return metadata;
}
