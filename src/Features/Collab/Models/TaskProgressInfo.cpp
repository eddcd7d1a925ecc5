/*
 * Derives a stale flag and a progress line from recorded times and counts, without changing them
 * or reading the clock. The line takes the first source that has something to say: the agent's own
 * text, then discovered files, then the number of output lines.
 */
#include "Features/Collab/Models/TaskProgressInfo.h"

#include <algorithm>

namespace {

const QString separator = QStringLiteral(" \u00B7 ");
const QString staleWarning = QStringLiteral(" \u00B7 \u26A0\uFE0F No activity for 5 min");

} // namespace

bool TaskProgressInfo::isStale(const QDateTime &now) const
{
    if (!isProcessAlive)
        return false;
    // The start time counts only until the first output or file change. With output at 100 s and a
    // file change at 250 s, the turn is stale after 550 s; at exactly 550 s it is not yet.
    QDateTime reference = startTime;
    if (lastOutputTime && lastFileChangeTime)
        reference = std::max(*lastOutputTime, *lastFileChangeTime);
    else if (lastOutputTime)
        reference = *lastOutputTime;
    else if (lastFileChangeTime)
        reference = *lastFileChangeTime;
    return reference.msecsTo(now) > staleAfterSeconds * 1000;
}

std::optional<QString> TaskProgressInfo::displayText(const QDateTime &now) const
{
    // Tested before the process check, so the agent's last text remains visible after the process
    // has ended.
    if (agentProgress && !agentProgress->isEmpty())
        return agentProgress;
    if (!isProcessAlive)
        return std::nullopt;
    const qint64 elapsedMs = startTime.msecsTo(now);
    const QString elapsed = QString::asprintf("%.0fs", double(elapsedMs) / 1000.0);
    const QString warning = isStale(now) ? staleWarning : QString();
    if (!discoveredFiles.isEmpty())
        return QStringLiteral("Produced %1 files").arg(discoveredFiles.size()) + separator + elapsed + warning;
    if (outputLineCount < 1) {
        // Silence is not reported during the first five seconds: 5000 ms gives none, 5001 ms gives
        // the waiting line with "5s".
        if (elapsedMs > 5000)
            return QStringLiteral("Waiting for output...") + separator + elapsed;
        return std::nullopt;
    }
    return QStringLiteral("Running") + separator + QStringLiteral("%1 lines").arg(outputLineCount) + separator + elapsed
           + warning;
}
