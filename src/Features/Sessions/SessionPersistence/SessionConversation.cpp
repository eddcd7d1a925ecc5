#include "Features/Sessions/SessionPersistence/SessionConversation.h"

namespace SessionConversation {

bool isUnchanged(const QList<ChatMessage> &stored, const QList<ChatMessage> &live)
{
    return stored == live;
}

} // namespace SessionConversation
