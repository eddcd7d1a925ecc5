#pragma once

#include "Core/Gateway/GatewayActivityEvent.h"
#include "Features/Chat/Models/ChatActivityEvent.h"

#include <QList>
#include <QString>

// How a streaming reply is split into the working text shown as progress
// (between tool calls) and the reply text itself. Prefixes are compared in
// user-perceived characters.
namespace ChatReplyAssembly {

// CR LF to LF, then trimmed at both ends.
QString normalized(const QString &text);
// What the agent wrote since the working text was last committed.
QString uncommittedWorkingProgressText(const QString &accumulatedText, const QString &committedWorkingText);
// Adds a progress entry unless the text is blank or repeats the trailing one.
void appendProgressActivityText(const QString &text, QList<ChatActivityEvent> &events);
// Folds a tool report into the first entry of its kind, keeping its place.
void mergeActivityEvent(const GatewayActivityEvent &event, QList<ChatActivityEvent> &events);
// The reply without the working text already shown as progress.
QString visibleAssistantText(const QString &text, const QString &committedWorkingText);

} // namespace ChatReplyAssembly
