#pragma once

#include <QString>

// The repairs that keep the core's configuration usable by the app, run
// before each read of the agent list. Each leaves a file it cannot read alone.
namespace AgentConfigUpkeep {

// Keeps "main" the default agent with a workspace, and brings its memory over
// from the folder an older setup left it in.
void ensureMainAgentContinuity(const QString &configPath, const QString &baseDir);
// Gives the agents' defaults a run timeout when they have none.
void ensureAgentDefaultsTimeout(const QString &configPath);
// Copies MEMORY.md and memory/*.md from "<baseDir>/workspace-<id>" into the
// live workspace, never over a file that is already there.
void migrateStrandedMemoryIfNeeded(const QString &agentId, const QString &liveWorkspace, const QString &baseDir);

} // namespace AgentConfigUpkeep
