#pragma once

#include <QString>

// Deletes an agent's core session files: "sessions.json" and every ".jsonl"
// transcript in "~/.orvane/agents/<agent id>/sessions". Other entries and the
// folder itself stay. Failures are logged, never raised.
namespace AgentSessionReset {

QString sessionsDirectory(const QString &agentId);

// The number of files deleted. An id that is not one plain path component
// (empty, ".", "..", or containing a slash) deletes nothing.
int removeSessionFiles(const QString &agentId);

} // namespace AgentSessionReset
