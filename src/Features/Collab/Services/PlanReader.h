#pragma once

#include "Features/Collab/Models/CollabSubTask.h"
#include "Features/Collab/Models/CommanderDecomposeResponse.h"

#include <QList>
#include <QString>

#include <optional>

// The commander's plan: read strictly, else through the common variants of
// its keys; turned into sub-tasks; announced to the user for approval.
namespace PlanReader {

// The strict plan, else the tolerant reading; none when neither gives a plan.
std::optional<CommanderDecomposeResponse> read(const QString &jsonText);
// Key aliases and defaults per field; an empty task list or a top level that
// is no object gives none.
std::optional<CommanderDecomposeResponse> normalize(const QString &jsonText);

// One pending sub-task per planned task, in order. A repeated id gets the
// next number not yet used, since every later lookup is by id.
QList<CollabSubTask> subtasks(const QList<CommanderTask> &tasks);

// The ids of sub-tasks that can never start: a dependency that is not in the
// plan, the task itself, or a cycle, directly or through another task.
QList<qint64> blockedTaskIds(const QList<CollabSubTask> &subtasks);

// "Task decomposed into N subtasks…：", one line per sub-task, a warning line
// per sub-task that can never start, and the request to confirm.
QString planMessage(const QList<CollabSubTask> &subtasks);

} // namespace PlanReader
