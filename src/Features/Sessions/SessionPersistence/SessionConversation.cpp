/*
 * Works on plain message lists without any state: one function tells whether a chat needs saving,
 * the other which entries are kept.
 */
#include "Features/Sessions/SessionPersistence/SessionConversation.h"

#include <algorithm>

namespace SessionConversation {

bool isUnchanged(const QList<ChatMessage> &stored, const QList<ChatMessage> &live)
{
    return stored == live;
}

QList<ChatMessage> stripStaleLoadingEntries(const QList<ChatMessage> &messages)
{
    // A reply counts as stale only while it is marked loading or background and has no content;
    // one that already received part of its text is kept.
    const auto isStale = [](const ChatMessage &message) {
        const bool replying = message.taskStatus == ChatMessage::TaskStatus::loading
                              || message.taskStatus == ChatMessage::TaskStatus::background;
        return replying && message.content.isEmpty();
    };
    // Usually nothing goes: the chat keeps sharing the store's list instead of a copy.
    if (std::none_of(messages.cbegin(), messages.cend(), isStale))
        return messages;
    QList<ChatMessage> kept;
    kept.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (!isStale(message))
            kept.append(message);
    }
    return kept;
}

} // namespace SessionConversation
