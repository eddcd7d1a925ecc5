#pragma once

#include "Features/Sessions/Models/ProjectRecord.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The manifest kept for each project folder: who the project is and that no
// index is built ahead of time.
struct RepoMapManifest
{
    static inline const QString lazyIndexNote =
        QStringLiteral("Application Support manifest only; semantic indexing is lazy and tool-driven.");

    QString projectId;
    QString rootPath;
    QString displayName;
    qint64 indexVersion = 1;
    ProjectIndexStatus status = ProjectIndexStatus::ready;
    QDateTime updatedAt;
    QString note = lazyIndexNote;

    // A ready manifest of the project, stamped now.
    static RepoMapManifest forProject(const ProjectRecord &project, const QDateTime &now);
    QJsonObject toJson() const;
};
