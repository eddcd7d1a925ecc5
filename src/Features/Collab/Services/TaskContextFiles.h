#pragma once

#include "Features/Collab/Models/ClarifyDialogueEntry.h"
#include "Features/Collab/Models/CollabSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The shared files every agent of a collaboration reads: "context.md" with
// the requirement dialogue, the task and the coding standards, and "plan.json".
namespace TaskContextFiles {

// The fixed coding standards all agents follow; no line feed at its end.
QString codingStandards();
QString contextMarkdown(const CollabSession &session, const QList<ClarifyEntry> &dialogue);
// {"summary", "tasks": [{"id", "title", "prompt", "depends_on"[, "agent"][, "role"]}]}, pretty-printed.
QByteArray planJson(const CollabSession &session);

} // namespace TaskContextFiles
