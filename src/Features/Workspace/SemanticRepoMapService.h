#pragma once

#include "Features/Sessions/Models/ProjectRecord.h"
#include "Features/Workspace/RepoMapManifest.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <expected>
#include <optional>

// Writes one manifest per attached project folder under the app's data
// folder (ProjectIndexes/<project id>/manifest.json). Nothing reads it back;
// a failed write is only logged.
class SemanticRepoMapService
{
public:
    SemanticRepoMapService();
    explicit SemanticRepoMapService(QString baseDirectory);

    QString baseDirectory() const { return m_baseDirectory; }
    // Where a project's manifest goes; nothing for an id that is not an
    // upper-case UUID, so a hand-edited id never leads outside the base folder.
    std::optional<QString> manifestPath(const QString &projectId) const;

    // Writes the manifest on a worker thread and returns when it is written or failed.
    QCoro::Task<> bootstrapProject(ProjectRecord project) const;
    // The same write, on the calling thread.
    std::expected<QString, QString> writeManifest(const RepoMapManifest &manifest) const;

private:
    QString m_baseDirectory;
};
