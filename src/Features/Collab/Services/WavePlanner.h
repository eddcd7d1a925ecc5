#pragma once

#include "Features/Collab/Models/CollabSubTask.h"
#include "Features/Collab/Models/SubtaskResult.h"

#include <QList>
#include <QString>

// Which sub-tasks run together: ready ones in plan order, at most the
// concurrency limit, and never two whose affected files are equal or nested.
namespace WavePlanner {

// Positions of the pending sub-tasks whose every dependency is completed or
// skipped; a dependency on an unknown id is never met.
QList<qsizetype> readyPositions(const QList<CollabSubTask> &subtasks);
// The texts as they are: equal, or one a folder of the other.
bool filesConflict(const QString &file, const QString &claimed);
// The next wave out of the ready positions; `maxConcurrency` 0 or less is no
// limit. Never empty while something is ready.
QList<qsizetype> nextWave(const QList<CollabSubTask> &subtasks, const QList<qsizetype> &ready, int maxConcurrency);
// The commander's line for a finished turn.
QString resultMessage(const CollabSubTask &task, const SubtaskResult &result);

} // namespace WavePlanner
