#pragma once

#include "Features/Chat/Models/ChatMessage.h"

// The tag of the element the timeline scrolls to when it follows the bottom:
// "chatBottom", "loading-" and a reply id, or a message row's id (upper case).
namespace ChatTimelineScrollTarget {

inline constexpr const char *chatBottom = "chatBottom";

QString loadingTag(const QUuid &messageId);
QString bottomAnchorId(const QList<ChatMessage> &messages);

} // namespace ChatTimelineScrollTarget
