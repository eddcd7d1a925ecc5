/*
 * Builds the manifest of a project and turns it into the JSON object that is written to disk.
 */
#include "Features/Workspace/RepoMapManifest.h"

#include "Features/Workspace/ProjectIndexStatusText.h"
#include "Platform/IsoDateText.h"

RepoMapManifest RepoMapManifest::forProject(const ProjectRecord &project, const QDateTime &now)
{
    // Status and note keep the struct's defaults; the project's own index status is not copied
    // over.
    RepoMapManifest manifest;
    manifest.projectId = project.id;
    manifest.rootPath = project.rootPath;
    manifest.displayName = project.displayName;
    manifest.indexVersion = project.indexVersion;
    manifest.updatedAt = now;
    return manifest;
}

QJsonObject RepoMapManifest::toJson() const
{
    return {{QStringLiteral("projectId"), projectId},
            {QStringLiteral("rootPath"), rootPath},
            {QStringLiteral("displayName"), displayName},
            {QStringLiteral("indexVersion"), indexVersion},
            {QStringLiteral("status"), ProjectIndexStatusText::rawValue(status)},
            {QStringLiteral("updatedAt"), IsoDateText::seconds(updatedAt)},
            {QStringLiteral("note"), note}};
}
