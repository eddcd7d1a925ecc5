/*
 * Names the element at the end of the timeline: a fixed tag for an empty chat, otherwise the last
 * message's id text, with a prefix while that message is a waiting reply.
 */
#include "Features/Chat/Models/ChatTimelineScrollTarget.h"

#include "Features/Chat/Models/ChatTimelineSnapshot.h"

namespace ChatTimelineScrollTarget {

QString loadingTag(const QUuid &messageId)
{
    return QStringLiteral("loading-") + ChatMessage::uuidText(messageId);
}

QString bottomAnchorId(const QList<ChatMessage> &messages)
{
    if (messages.isEmpty())
        return QString::fromLatin1(chatBottom);
    const ChatMessage &last = messages.last();
    return ChatTimelineSnapshot::isWaitingReply(last) ? loadingTag(last.id) : ChatMessage::uuidText(last.id);
}

} // namespace ChatTimelineScrollTarget
