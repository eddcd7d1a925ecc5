#pragma once

#include <QString>

// Prepares the core's "help-assistant" agent before each question: its
// persona files in its workspace and, once, its entry in the core's
// configuration.
namespace HelpAgentSetup {

inline const QString agentId = QStringLiteral("help-assistant");

// The persona; the user guide follows it when there is one.
QString buildSoulContent(const QString &userGuideContent);
// Nothing is written when the configuration cannot be read; an entry of that
// id, or an "agents" or "list" of another shape, leaves the file as it is.
void ensureHelpAgent(const QString &userGuideContent);

} // namespace HelpAgentSetup
