/*
 * Undoes a core swap, settles an upgrade that was interrupted, and keeps the record of failed
 * targets. At recovery the in-flight marker leads to a backup folder. A gateway that answers
 * within the grace period settles the matter; otherwise the failure is recorded and the backup is
 * rolled back. The rollback restores the package files, then the configuration, then the service,
 * and clears the marker near its end, so a crash on the way leaves the marker for the next launch.
 */
#include "OrvaneCoreUpgradeCoordinator.h"

#include "OrvaneCoreUpgradeInflightMarker.h"
#include "UpgradeFiles.h"

#include "Core/Command/OrvaneService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::recoverFromInterruptedUpgradeIfNeeded()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    QFile file(inflightMarkerPath());
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    const std::optional<OrvaneCoreUpgradeInflightMarker> marker = OrvaneCoreUpgradeInflightMarker::decode(file.readAll());
    file.close();
    if (!marker)
        co_return;
    const QString target = marker->targetVersion;
    appendLog(QStringLiteral("Found an interrupted upgrade to ") + target + QStringLiteral(" started at ")
              + UpgradeFiles::dateDescription(marker->startedAt));
    const QString packageBackup = QDir(marker->backupRoot).filePath(QStringLiteral("orvane"));
    // Without the package copy there is nothing to put back, so the marker goes at once and the
    // gateway is not probed. If it stayed, each launch would repeat this search.
    if (!UpgradeFiles::itemExists(packageBackup)) {
        appendLog(QStringLiteral("No backup at ") + marker->backupRoot + QStringLiteral("; nothing to finish, clearing marker"));
        clearInflightMarker();
        co_return;
    }

    auto firstProbe = gatewayIsServing();
    bool serving = co_await firstProbe;
    if (!self)
        co_return;
    if (!serving) {
        appendLog(QStringLiteral("Gateway silent; giving it 60s before deciding the interrupted upgrade failed"));
        // With the defaults, 60 s of grace and a pause of 5 s before each probe give about 12 more
        // chances. The loop stops at the first answer.
        const QDateTime deadline = QDateTime::currentDateTimeUtc().addMSecs(m_timings.recoveryGrace.count());
        while (!serving && QDateTime::currentDateTimeUtc() < deadline) {
            auto sleepTask = sleepFor(m_timings.recoveryPollInterval);
            co_await sleepTask;
            if (!self)
                co_return;
            auto probe = gatewayIsServing();
            serving = co_await probe;
            if (!self)
                co_return;
        }
    }
    if (serving) {
        finishInterruptedUpgradeAsHealthy(target);
        co_return;
    }

    appendLog(QStringLiteral("Rolling back the interrupted upgrade to ") + target);
    // Recorded before the rollback starts, so a crash during the rollback cannot lose it. The
    // marker also survives such a crash, and the next failed recovery of the same target raises
    // the count.
    recordFailure(target);
    // The marker gives only the backup folder, so the record is rebuilt from fixed file names,
    // which must stay the same as those the swap writes. The link and the configuration are
    // optional and stay empty when not found.
    OrvaneCoreSwapBackup backup{marker->backupRoot, packageBackup, std::nullopt, std::nullopt};
    const QString linkBackup = QDir(marker->backupRoot).filePath(QStringLiteral("orvane-bin"));
    // Looks at the link itself, because a saved link may point at a package that is not in its
    // place now.
    if (UpgradeFiles::itemExistsIncludingSymlink(linkBackup))
        backup.binLink = linkBackup;
    const QString configBackup = QDir(marker->backupRoot).filePath(QStringLiteral("orvane.json"));
    if (QFileInfo(configBackup).isFile())
        backup.configFile = configBackup;
    auto rollbackTask = rollback(backup);
    co_await rollbackTask;
    if (!self)
        co_return;
    // Set whatever the rollback achieved; the log tells whether the files and the service came
    // back.
    setState(OrvaneCoreUpgradePhase::rolledBack(QStringLiteral("interrupted upgrade to ") + target));
}

// Drops the failure memory as well, since the target has proved to run. The backup folder is not
// deleted here.
void OrvaneCoreUpgradeCoordinator::finishInterruptedUpgradeAsHealthy(const QString &target)
{
    appendLog(QStringLiteral("Interrupted upgrade to ") + target + QStringLiteral(" is healthy after all; clearing marker"));
    removeFailureMemory();
    clearInflightMarker();
}

// Carries on when a step fails and logs what went wrong, since each later step can still help to
// bring the old core back. It stops early only when the coordinator is gone, and the marker then
// stays on disk.
QCoro::Task<void> OrvaneCoreUpgradeCoordinator::rollback(OrvaneCoreSwapBackup backup)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    appendLog(QStringLiteral("Rolling back Orvane core from backup"));
    const bool filesRestored = restoreOrvaneFiles(backup);
    if (!filesRestored)
        appendLog(QStringLiteral("Could not put every backed-up core file back from ") + backup.root);
    // The service may hold a path it resolved while the new core was in place, so it is cleared
    // before the start below.
    if (m_orvaneService)
        m_orvaneService->setResolvedOrvanePath(std::nullopt);
    restoreConfigIfNeeded(backup);

    // The result is not examined: a failed install must not keep the agent reload and the service
    // start from being tried.
    auto installTask = installGateway();
    co_await installTask;
    if (!self)
        co_return;
    auto reloadTask = reloadLaunchAgentIfNeeded();
    co_await reloadTask;
    if (!self)
        co_return;
    if (m_orvaneService) {
        auto startTask = m_orvaneService->start();
        const OrvaneService::Outcome started = co_await startTask;
        if (!self)
            co_return;
        if (!started)
            appendLog(QStringLiteral("Rollback start via service returned: ") + started.error().localizedDescription());
    }
    // A single probe without a wait, so a gateway that is still starting is logged as not
    // recovered.
    auto probe = gatewayIsServing();
    const bool serving = co_await probe;
    if (!self)
        co_return;
    const QString port = QString::number(gatewayPort());
    if (serving)
        appendLog(QStringLiteral("Rolled-back gateway answered on port ") + port);
    else if (filesRestored)
        appendLog(QStringLiteral("Files rolled back, service did not recover on port ") + port);
    else
        appendLog(QStringLiteral("Files only partly rolled back, service did not recover on port ") + port);
    clearInflightMarker();
    pruneBackupRoots();
}

void OrvaneCoreUpgradeCoordinator::restoreConfigIfNeeded(const OrvaneCoreSwapBackup &backup)
{
    if (!backup.configFile || !QFileInfo(*backup.configFile).isFile()) {
        appendLog(QStringLiteral("No config backup to restore"));
        return;
    }
    const QString liveConfig = homePath() + QStringLiteral("/.orvane/orvane.json");
    const QString keptCopy = QDir(backup.root).filePath(QStringLiteral("orvane.json.upgrade-failed"));
    // Keeps the configuration the new core left behind. The older copy is removed first because
    // QFile::copy does not overwrite an existing file.
    if (UpgradeFiles::itemExists(liveConfig)) {
        (void)UpgradeFiles::removeItem(keptCopy);
        QFile::copy(liveConfig, keptCopy);
    }
    // Copied beside the live file first and renamed over it, so a failed
    // copy never leaves the core without a configuration.
    const QString incoming = liveConfig + QStringLiteral(".restoring");
    (void)UpgradeFiles::removeItem(incoming);
    QFile source(*backup.configFile);
    const bool copied = source.copy(incoming);
    // std::rename replaces the live file in one step on POSIX systems, while QFile::rename refuses
    // a target that exists.
    if (copied && std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(liveConfig).constData()) == 0) {
        appendLog(QStringLiteral("Restored pre-upgrade config (the new core's copy kept at orvane.json.upgrade-failed)"));
        return;
    }
    // Tells a failed rename from a failed copy. The text is taken before the clean-up below, which
    // could change errno.
    const QString reason = copied ? QString::fromLocal8Bit(std::strerror(errno)) : source.errorString();
    (void)UpgradeFiles::removeItem(incoming);
    appendLog(QStringLiteral("Config restore failed: ") + reason);
}

OrvaneCoreUpgradeResult<void> OrvaneCoreUpgradeCoordinator::removeBackupIfPossible(const OrvaneCoreSwapBackup &backup)
{
    // A backup that is already gone counts as removed.
    if (!UpgradeFiles::itemExistsIncludingSymlink(backup.root))
        return {};
    // Renamed aside first: only a failed rename can leave a partial backup
    // in place, and then nothing has been deleted yet.
    const QString aside = UpgradeFiles::freeNameIn(QFileInfo(backup.root).path(),
                                                   QStringLiteral(".removing-") + QFileInfo(backup.root).fileName());
    if (const auto moved = UpgradeFiles::moveItem(backup.root, aside); !moved)
        return std::unexpected(OrvaneCoreUpgradeError::external(moved.error()));
    // Only logged, because the backup no longer sits under its own name. A leftover such as
    // ".removing-orvane-1" does not match the "orvane-*" filter, so pruneBackupRoots passes over
    // it.
    if (const auto removed = UpgradeFiles::removeItem(aside); !removed)
        appendLog(QStringLiteral("Could not remove the old backup: ") + removed.error());
    return {};
}

void OrvaneCoreUpgradeCoordinator::pruneBackupRoots()
{
    QDir backups(backupsDirectory());
    // Sorted by name in ascending order, so with five folders and three to keep, the first two are
    // deleted. The list shrinks even when a deletion fails, which lets the loop end.
    QStringList roots = backups.entryList({QStringLiteral("orvane-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Stamps sort by time; the newest stay.
    while (roots.size() > keptBackupRoots)
        (void)UpgradeFiles::removeItem(backups.filePath(roots.takeFirst()));
}

void OrvaneCoreUpgradeCoordinator::clearInflightMarker()
{
    QFile::remove(inflightMarkerPath());
}

namespace {

// Each call opens the settings anew. Callers use the object as a temporary, and its destruction at
// the end of the statement writes out a pending change.
std::unique_ptr<QSettings> openUserDefaults(const QString &file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

void OrvaneCoreUpgradeCoordinator::recordFailure(const QString &target)
{
    const std::optional<OrvaneCoreUpgradeFailureMemory> stored = loadFailureMemory();
    // A stored count of 2 for the same target becomes 3. Another target, or no readable record,
    // starts again at 1.
    const qint64 count = stored && stored->targetVersion == target ? stored->failureCount + 1 : 1;
    const OrvaneCoreUpgradeFailureMemory memory{target, currentAppVersion(), count, QDateTime::currentDateTimeUtc()};
    openUserDefaults(m_userDefaultsFile)->setValue(failureMemoryKey, memory.encode());
    appendLog(QStringLiteral("Recorded upgrade failure #%1 for ").arg(count) + target
              + QStringLiteral("; auto-retry paused for 24h"));
}

std::optional<OrvaneCoreUpgradeFailureMemory> OrvaneCoreUpgradeCoordinator::loadFailureMemory() const
{
    const QVariant value = openUserDefaults(m_userDefaultsFile)->value(failureMemoryKey);
    // A missing key gives an invalid variant, which fails this test too, so "nothing stored" and
    // "stored as another type" look the same to callers.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return OrvaneCoreUpgradeFailureMemory::decode(value.toByteArray());
}

void OrvaneCoreUpgradeCoordinator::removeFailureMemory()
{
    openUserDefaults(m_userDefaultsFile)->remove(failureMemoryKey);
}
