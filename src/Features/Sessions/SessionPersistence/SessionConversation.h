#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QList>

// The rule shared by the persistence passes and the flush of the active chat
// for whether a stored conversation still matches the live one.
namespace SessionConversation {

// Compares every message in full: a reply that finishes earlier in the chat,
// or a last message that changes without changing its length, still counts
// as a change and gets saved.
bool isUnchanged(const QList<ChatMessage> &stored, const QList<ChatMessage> &live);

} // namespace SessionConversation
