/*
 * Holds the plain data of one project and how far its indexing has come; a new record is at
 * version 1, not started, with no last indexed time.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

enum class ProjectIndexStatus { notStarted, ready, unavailable };

// One project folder known to the app.
struct ProjectRecord
{
    QString id;
    QString displayName;
    QString rootPath;
    QDateTime createdAt;
    QDateTime lastOpenedAt;
    std::optional<QDateTime> lastIndexedAt;
    qint64 indexVersion = 1;
    ProjectIndexStatus indexStatus = ProjectIndexStatus::notStarted;

    friend bool operator==(const ProjectRecord &, const ProjectRecord &) = default;
};
