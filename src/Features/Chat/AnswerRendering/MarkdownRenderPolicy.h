#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QSet>

// Which answers may use the rich (web) renderer: math or HTML block tags, and
// only the six newest of them, so a long chat never starts many web views.
namespace MarkdownRenderPolicy {

inline constexpr qsizetype maxRichMessages = 6;

// A completed assistant reply whose text needs the rich renderer; only the
// newest maxRichMessages of these get it.
bool isRichCandidate(const ChatMessage &message);
QSet<QUuid> recentRichMessageIds(const QList<ChatMessage> &messages);

} // namespace MarkdownRenderPolicy
