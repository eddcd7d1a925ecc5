#pragma once

#include "Features/Collab/Models/TaskProgressInfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One look of the progress monitor into a running sub-task's folder, and
// how it changes that sub-task's live progress entry.
namespace ProgressScan {

inline constexpr int keptProgressLines = 6;
inline constexpr qint64 redrawAfterSeconds = 30;
inline constexpr qint64 tailWindowBytes = 16 * 1024;

// The last six lines of "progress.md" that are not blank, unchanged; none
// for a blank text.
std::optional<QString> progressTail(const QString &text);
// The tail of the folder's "progress.md"; none when it is missing or blank.
std::optional<QString> readProgressTail(const QString &taskFolder);
// "artifacts/<name>" for each product, then the products beside "artifacts".
QStringList discoveredFiles(const QString &taskFolder);

// What one look found in a sub-task's folder.
struct Look
{
    qint64 taskId = 0;
    std::optional<QString> tail;
    QStringList files;
};

// Looks into each (task id, folder) pair; file work, so run off the main
// thread. A file list equal to the one in `progress` comes back as that list,
// so comparing and dropping it on the main thread costs nothing.
QList<Look> lookAll(const QList<std::pair<qint64, QString>> &folders, const QHash<qint64, TaskProgressInfo> &progress);

enum class Change { none, updated, redraw };

// Applies one look to the entry of `taskId`, creating it when something is
// to be written. A longer file list marks a file change; with nothing new,
// the entry is redrawn at most every 30 s.
Change apply(QHash<qint64, TaskProgressInfo> &progress, qint64 taskId, const std::optional<QString> &tail,
             const QStringList &files, const QDateTime &now);

} // namespace ProgressScan
