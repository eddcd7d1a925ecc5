#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatTranscriptTurn.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// How a chat of the chat pane is named on the gateway, and the pure helpers
// that gather a turn's context.
namespace ChatSessionKeys {

// "agent:<agent>[:project:<project>]:<uuid>", lower-cased as a whole. Ids are
// not escaped: the core knows sessions by exactly this string.
QString sessionKey(const QString &agentId, const std::optional<QString> &projectId, const QUuid &sessionId);

// The messages with text, in order, as the transcript repair takes them.
QList<ChatTranscriptTurn> transcriptLocalTurns(const QList<ChatMessage> &messages);

// An agent reply printed by the core's command line without colour codes and
// the core's own diagnostic lines; nothing when nothing is left.
std::optional<QString> filterAgentOutput(const std::optional<QString> &output);

} // namespace ChatSessionKeys
