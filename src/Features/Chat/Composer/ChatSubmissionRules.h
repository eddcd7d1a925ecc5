#pragma once

#include "Features/Chat/Composer/ChatSubmissionRoute.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Shared/Models/AgentOption.h"

#include <QList>
#include <QString>

#include <optional>

// How a submitted text is rewritten and routed: agent mentions, the local
// commands and the commander's collaboration mode.
namespace ChatSubmissionRules {

inline constexpr const char *commanderAgentId = "commander";

// What the collaboration in hand looks like to routing; phase is the case name.
struct CollabSnapshot
{
    QString phase;
    bool isRunning = false;
    // Nothing runs it any more; it still takes the commander's actions ("retry #1").
    bool isInterrupted = false;
    // Its plan starts on an approval word, in the discussion too.
    bool planAwaitsApproval = false;
};

// "@name message" becomes the message, "@name" a greeting; unknown names stay.
QString resolveMention(const QString &text, const QList<AgentOption> &agents);
// The text lower-cased, then trimmed of spaces and tabs.
QString commandForm(const QString &text);
// `collab` is set only while a collaboration view model with a session exists.
ChatSubmissionRoute route(const QString &text, const QString &selectedAgentId,
                          const std::optional<CollabSnapshot> &collab);
bool isApprovalWord(const QString &text);
// The task of a "/collab " text.
QString collabTask(const QString &text);
// "/new" and "/reset" empty the chat once the turn is over.
bool clearsChatAfterTurn(const QString &text);
// A finished message of the commander's chat; replies carry the commander's id.
ChatMessage commanderMessage(ChatMessage::ChatRole role, const QString &content, const QDateTime &timestamp);

} // namespace ChatSubmissionRules
