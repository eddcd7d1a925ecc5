#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The outcome of one sub-task turn, as the scheduler applies it.
struct SubtaskResult
{
    enum class Status { completed, incomplete, failed };

    qint64 taskId = 0;
    Status status = Status::failed;
    std::optional<QString> output;
    QStringList artifactFiles;
    double elapsed = 0;
    bool hasOutputMd = false;
    // Products that could not be moved into "artifacts", as "name (reason)".
    QStringList strayFilesLeft;

    // One line for the sub-task's card and the commander.
    QString statusMessage() const;

    static QString rawValue(Status status);
    static std::optional<Status> statusFromRawValue(const QString &text);
};
