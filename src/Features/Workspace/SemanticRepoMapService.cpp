/*
 * Writes one manifest file per project, in a folder named after the project's id under the base
 * directory. bootstrapProject() builds the manifest, runs writeManifest() on a pool thread and
 * awaits it without blocking, so a failed write ends in the log and not with the caller.
 */
#include "Features/Workspace/SemanticRepoMapService.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

Q_LOGGING_CATEGORY(repoMapLog, "com.orvane.installer.SemanticRepoMapService")

} // namespace

SemanticRepoMapService::SemanticRepoMapService()
    : SemanticRepoMapService(QDir(HomeDirectory::quorvaxDataDirectory()).filePath(QStringLiteral("ProjectIndexes")))
{
}

SemanticRepoMapService::SemanticRepoMapService(QString baseDirectory)
    : m_baseDirectory(std::move(baseDirectory))
{
}

std::optional<QString> SemanticRepoMapService::manifestPath(const QString &projectId) const
{
    // The id becomes a folder name, so just the shape attachProject() makes gets through; a
    // lower-case id or one with a slash gets no path.
    static const QRegularExpression upperCaseUuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    if (!upperCaseUuid.match(projectId).hasMatch())
        return std::nullopt;
    return m_baseDirectory + QLatin1Char('/') + projectId + QStringLiteral("/manifest.json");
}

std::expected<QString, QString> SemanticRepoMapService::writeManifest(const RepoMapManifest &manifest) const
{
    const std::optional<QString> path = manifestPath(manifest.projectId);
    if (!path)
        return std::unexpected(QStringLiteral("not a project id: %1").arg(manifest.projectId));
    const auto written = AtomicJsonFile::write(*path, manifest.toJson());
    if (!written)
        return std::unexpected(written.error());
    return *path;
}

QCoro::Task<> SemanticRepoMapService::bootstrapProject(ProjectRecord project) const
{
    const RepoMapManifest manifest = RepoMapManifest::forProject(project, QDateTime::currentDateTimeUtc());
    // The lambda holds copies of the service and the manifest, as the caller may be gone before
    // the write runs. For the same reason project is taken by value and no member is used after
    // the wait.
    auto writing = QtConcurrent::run([service = *this, manifest] { return service.writeManifest(manifest); });
    const std::expected<QString, QString> written = co_await writing;
    if (!written)
        qCCritical(repoMapLog).noquote() << QStringLiteral("Failed to bootstrap project map %1: %2").arg(project.id, written.error());
}
