#pragma once

#include <QByteArray>
#include <QString>

// The commander: an ordinary agent of the core whose workspace makes it the
// orchestrator. This is the one writer of its agents.list entry and of its
// workspace files.
namespace CommanderAgent {

inline constexpr const char *agentId = "commander";

// ~/.orvane/workspace-commander
QString workspacePath();
// ~/.orvane/agents/commander/agent
QString agentFolderPath();

// The persona resource; empty when it is missing or unreadable.
QString loadPersona();
// Writes the persona as the workspace's SOUL.md; an empty persona writes nothing.
void syncPersona(const QString &persona);

// The fixed identity card and team-composition guide.
QByteArray identityText();
QByteArray agentsGuideText();

// Adds the commander's entry to agents.list when no entry has its id, with
// its folders and identity card; "main" goes in first when there was no list,
// so the commander never becomes the default agent. The file is re-read just
// before the write, copied to "<path>.bak" and replaced atomically. True when
// the entry was added.
bool registerInConfig(const QString &configPath, const QString &baseDir);

// Restores SOUL.md, IDENTITY.md and AGENTS.md and registers the agent.
// Nothing is written when the configuration cannot be read.
void ensure(const QString &persona);

} // namespace CommanderAgent
