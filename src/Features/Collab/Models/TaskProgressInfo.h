#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Live progress of one running sub-task; kept in memory only. The derived
// values take the current time so that callers and tests choose the clock.
struct TaskProgressInfo
{
    static constexpr qint64 staleAfterSeconds = 300;

    std::optional<QString> agentProgress;
    qint64 outputLineCount = 0;
    std::optional<QDateTime> lastOutputTime;
    QDateTime startTime;
    bool isProcessAlive = true;
    QStringList discoveredFiles;
    std::optional<QDateTime> lastFileChangeTime;
    std::optional<QDateTime> lastUIRefreshTime;

    // A live turn silent for more than five minutes since its last output or file change.
    bool isStale(const QDateTime &now) const;
    // One line of progress, or none while there is nothing to say.
    std::optional<QString> displayText(const QDateTime &now) const;
};
