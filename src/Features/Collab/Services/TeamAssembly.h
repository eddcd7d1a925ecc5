#pragma once

#include "Features/Collab/Models/CollabSubTask.h"
#include "Features/Collab/Models/RecruitEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The agent team of an approved plan: one member per agent, role or "main"
// in plan order, and the catalogue agents to recruit before the work starts.
namespace TeamAssembly {

// One row per member: pending when it is to be recruited, else ready.
QList<RecruitEntry> initialEntries(const QList<CollabSubTask> &subtasks);
// The members to recruit, each once, in team order.
QStringList recruitmentList(const QList<CollabSubTask> &subtasks);
// "#3 Build API → backend-dev ← depends on #1, #2"; an agent that is not
// installed shows as "main (<role>)" or "main".
QString assignmentLine(const CollabSubTask &task, const QSet<QString> &installedAgents);
QString assignmentsMessage(const QList<CollabSubTask> &subtasks, const QSet<QString> &installedAgents);
// "Team ready: 2 existing agents, 1 newly recruited, …, starting task execution..."
QString teamReadyMessage(const QList<RecruitEntry> &entries);

} // namespace TeamAssembly
