#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QList>

// The rules shared by the persistence passes and the flush of the active chat:
// whether a stored conversation still matches the live one, and what of it is kept.
namespace SessionConversation {

// Compares every message in full: a reply that finishes earlier in the chat,
// or a last message that changes without changing its length, still counts
// as a change and gets saved.
bool isUnchanged(const QList<ChatMessage> &stored, const QList<ChatMessage> &live);

// Drops the empty reply placeholders of runs that did not outlive the app:
// a stored or restored chat never shows a reply that is not coming.
QList<ChatMessage> stripStaleLoadingEntries(const QList<ChatMessage> &messages);

} // namespace SessionConversation
