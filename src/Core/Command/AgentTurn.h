#pragma once

#include "Core/Command/AgentTurnRequest.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The agent turn: the prompt goes through a private temporary file so that a
// message of any characters reaches the agent unchanged through the shell.
namespace AgentTurn {

// Linux refuses a single argument of 128 KiB or more (its terminating NUL
// included), and the prompt becomes one argument of the command line.
inline constexpr qsizetype maxPromptBytes = 128 * 1024 - 1;

// "[cd '<folder>' && ]orvane agent --agent '<id>'[ --session-id '<id>'][ --timeout T][ --channel '<c>']
//  -m "$(cat '<prompt file>')" 2>&1"
QString commandLine(const AgentTurnRequest &request, const QString &promptPath);

// The prompt as the agent receives it: the shell's command substitution drops
// the line breaks at its end. True when it fits one argument.
bool fitsOneArgument(const QString &message);

// Writes the prompt file (0600), runs the line and removes the file again,
// whatever the outcome. None when the prompt is too long for the command
// line, the file cannot be written or the runner cannot start the shell.
QCoro::Task<std::optional<QString>> run(AgentTurnRequest request, CoreCommandRunner runner);

} // namespace AgentTurn
