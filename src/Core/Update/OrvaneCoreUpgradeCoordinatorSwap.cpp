/*
 * Replaces the live Orvane package and command link with staged ones and handles the gateway
 * around that step: it is stopped and its LaunchAgent unloaded beforehand, and it can be
 * reinstalled, checked by the doctor and loaded again afterwards. The swap moves live items into a
 * backup folder and returns a record that restoreOrvaneFiles uses to undo it. The coroutines hold
 * a QPointer to the coordinator and test it before touching members after an await, since the
 * object may be destroyed meanwhile.
 */
#include "OrvaneCoreUpgradeCoordinator.h"

#include "OrvaneCoreUpgradeInflightMarker.h"
#include "UpgradeFiles.h"

#include "Core/Command/CoreCliHelpers.h"
#include "Core/Command/OrvaneService.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/ShellQuote.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// What the swap moved into the backup, in order, so a failure can put it back.
struct MovedItem
{
    QString livePath;
    QString backupPath;
};

// Undoes the last move first. Results are dropped because the caller is already returning the
// error that led here.
void putBack(const QList<MovedItem> &moved)
{
    for (auto it = moved.crbegin(); it != moved.crend(); ++it)
        (void)UpgradeFiles::moveItem(it->backupPath, it->livePath);
}

} // namespace

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::stopGatewayIfRunning()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    appendLog(QStringLiteral("Stopping old Orvane gateway before core swap"));
    if (m_orvaneService) {
        auto stopTask = m_orvaneService->stop();
        co_await stopTask;
        if (!self)
            co_return;
    }
    // launchd may start a loaded agent again, so it is unloaded even when there is no service
    // object to stop. No member is used after this await.
    auto unloadTask = unloadLaunchAgentForSwap();
    co_await unloadTask;
}

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::unloadLaunchAgentForSwap()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    // `|| true` lets the shell succeed when the agent was not loaded, and `2>&1` brings
    // launchctl's complaint into the logged text.
    auto task = runShell(QStringLiteral("launchctl bootout gui/$(id -u)/ai.orvane.gateway 2>&1 || true"));
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    if (!self)
        co_return;
    appendLog(QStringLiteral("Held LaunchAgent down for the swap: ")
              + describeLaunchctl(output ? std::optional<QString>(*output) : std::nullopt, 3,
                                  QStringLiteral("already unloaded")));
}

// Until the first live item moves, an error leaves the installed core as it was; later error paths
// try to put the live files back before returning. On success the staged items have left
// stagedPrefix.
OrvaneCoreUpgradeResult<OrvaneCoreSwapBackup> OrvaneCoreUpgradeCoordinator::swapStagedOrvaneIntoPlace(const QString &stagedPrefix)
{
    const QString livePackage = npmGlobalNodeModulesDir() + QStringLiteral("/orvane");
    const QString liveLink = npmGlobalBinDir() + QStringLiteral("/orvane");
    appendLog(QStringLiteral("Swapping staged Orvane core into ") + livePackage);

    const QString stagedPackage = stagedPrefix + QStringLiteral("/lib/node_modules/orvane");
    const QString stagedLink = stagedPrefix + QStringLiteral("/bin/orvane");
    // Both halves are checked before anything moves, so an incomplete staging folder cannot
    // displace the installed core.
    if (!UpgradeFiles::itemExists(stagedPackage) || !UpgradeFiles::itemExistsIncludingSymlink(stagedLink))
        return std::unexpected(OrvaneCoreUpgradeError::installDirectoryMissing(stagedPrefix));

    for (const QString &folder : {npmGlobalNodeModulesDir(), npmGlobalBinDir(), backupsDirectory()}) {
        if (!UpgradeFiles::makeFolder(folder))
            return std::unexpected(OrvaneCoreUpgradeError::external(QStringLiteral("Cannot create folder \"%1\"").arg(folder)));
    }
    const QString root = UpgradeFiles::freeNameIn(
        backupsDirectory(), QStringLiteral("orvane-") + UpgradeFiles::fileStamp(QDateTime::currentDateTimeUtc()));
    if (!UpgradeFiles::makeFolder(root))
        return std::unexpected(OrvaneCoreUpgradeError::external(QStringLiteral("Cannot create folder \"%1\"").arg(root)));
    // The optional paths start empty and are set only once their item is in the backup, so an
    // empty one means nothing was saved.
    OrvaneCoreSwapBackup backup{root, std::nullopt, std::nullopt, std::nullopt};

    const QString liveConfig = homePath() + QStringLiteral("/.orvane/orvane.json");
    const QString configCopy = root + QStringLiteral("/orvane.json");
    if (UpgradeFiles::itemExists(liveConfig)) {
        QFile::copy(liveConfig, configCopy);
        if (UpgradeFiles::itemExists(configCopy))
            backup.configFile = configCopy;
    }

    // A live item that cannot follow into the backup puts back what already moved.
    QList<MovedItem> moved;
    const QList<MovedItem> liveItems{{livePackage, root + QStringLiteral("/orvane")},
                                     {liveLink, root + QStringLiteral("/orvane-bin")}};
    for (const MovedItem &item : liveItems) {
        // On a first install there is nothing to save, and a later restore will then only clear
        // the live path.
        if (!UpgradeFiles::itemExistsIncludingSymlink(item.livePath))
            continue;
        if (const auto result = UpgradeFiles::moveItem(item.livePath, item.backupPath); !result) {
            putBack(moved);
            return std::unexpected(OrvaneCoreUpgradeError::external(result.error()));
        }
        moved.append(item);
        (item.livePath == livePackage ? backup.coreDir : backup.binLink) = item.backupPath;
    }

    for (const auto &[from, to] : {std::pair{stagedPackage, livePackage}, std::pair{stagedLink, liveLink}}) {
        if (const auto result = UpgradeFiles::moveItem(from, to); !result) {
            // Existing live items are all in the backup by now. If the package moved in but the
            // link did not, this deletes the new package and then brings back the old package and
            // link.
            restoreOrvaneFiles(backup);
            return std::unexpected(OrvaneCoreUpgradeError::external(result.error()));
        }
    }
    if (m_orvaneService)
        m_orvaneService->setResolvedOrvanePath(std::nullopt);
    return backup;
}

// Returns true only if each removal and move it needed worked. The saved config copy is not put
// back here.
bool OrvaneCoreUpgradeCoordinator::restoreOrvaneFiles(const OrvaneCoreSwapBackup &backup)
{
    const QString livePackage = npmGlobalNodeModulesDir() + QStringLiteral("/orvane");
    const QString liveLink = npmGlobalBinDir() + QStringLiteral("/orvane");
    bool complete = true;
    // Live paths are emptied first to make room for the saved items. The file operation stands
    // left of `&& complete` so that it still runs after an earlier failure; the reverse order
    // would skip it.
    for (const QString &live : {livePackage, liveLink}) {
        if (UpgradeFiles::itemExistsIncludingSymlink(live))
            complete = UpgradeFiles::removeItem(live).has_value() && complete;
    }
    const QList<std::pair<std::optional<QString>, QString>> items{{backup.coreDir, livePackage},
                                                                 {backup.binLink, liveLink}};
    for (const auto &[saved, live] : items) {
        if (!saved || !UpgradeFiles::itemExistsIncludingSymlink(*saved))
            continue;
        UpgradeFiles::makeFolder(QFileInfo(live).path());
        complete = UpgradeFiles::moveItem(*saved, live).has_value() && complete;
    }
    return complete;
}

void OrvaneCoreUpgradeCoordinator::writeInflightMarker(const QString &target, const QString &backupRoot)
{
    const OrvaneCoreUpgradeInflightMarker marker{target, backupRoot, QDateTime::currentDateTimeUtc()};
    if (const auto written = AtomicJsonFile::writeBytes(inflightMarkerPath(), marker.encode()); !written)
        appendLog(QStringLiteral("Could not write the in-flight marker: ") + written.error());
}

QCoro::Task<OrvaneCoreUpgradeResult<void>> OrvaneCoreUpgradeCoordinator::installGateway()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    appendLog(QStringLiteral("Reinstalling Orvane gateway with upgraded core"));
    QString invocation = shellQuote(npmGlobalBinDir() + QStringLiteral("/orvane"));
    // With a dedicated Node the command runs that Node with the orvane script as its argument;
    // otherwise the script is started directly.
    if (CoreCliHelpers::isExecutableFile(dedicatedNodePath()))
        invocation = shellQuote(dedicatedNodePath()) + QLatin1Char(' ') + invocation;
    auto task = runShell(invocation + QStringLiteral(" gateway install --force 2>&1"), m_timings.gatewayInstallTimeout);
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    if (!self)
        co_return std::unexpected(OrvaneCoreUpgradeError::external(QStringLiteral("upgrade ended")));
    if (!output)
        co_return std::unexpected(output.error());
    appendLog(QStringLiteral("Gateway install output: ") + (output->isEmpty() ? QStringLiteral("(no output)") : *output));
    co_return {};
}

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::runPostUpgradeDoctor()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    appendLog(QStringLiteral("Running Orvane post-upgrade doctor"));
    auto task = runShell(QStringLiteral("orvane doctor --post-upgrade --json 2>&1"));
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    if (!self)
        co_return;
    // A core without this doctor mode may still hand back output, so the text is searched,
    // ignoring case, for such complaints.
    const bool unknownMode = output
        && (output->toLower().contains(QStringLiteral("unknown option"))
            || output->toLower().contains(QStringLiteral("unknown command")));
    if (output && !unknownMode) {
        appendLog(QStringLiteral("Post-upgrade doctor output: ") + (output->isEmpty() ? QStringLiteral("(no output)") : *output));
        co_return;
    }
    // Reached when the first command failed or its mode is unknown. Neither outcome reaches the
    // caller, since this task returns no result.
    auto fallbackTask = runShell(QStringLiteral("orvane doctor --fix 2>&1"));
    const OrvaneCoreUpgradeResult<QString> fallback = co_await fallbackTask;
    if (self && fallback)
        appendLog(QStringLiteral("Doctor fallback output: ") + (fallback->isEmpty() ? QStringLiteral("(no output)") : *fallback));
}

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::reloadLaunchAgentIfNeeded()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    const QString plist = homePath() + QStringLiteral("/Library/LaunchAgents/ai.orvane.gateway.plist");
    if (!QFileInfo::exists(plist))
        co_return;
    // Tries bootstrap, then the older `load -w`, then `true`, so an agent that is already loaded
    // does not count as a failure. The plist path is quoted for spaces, while `$(id -u)` stays
    // unquoted so the shell expands it.
    auto task = runShell(QStringLiteral("launchctl bootstrap gui/$(id -u) ") + shellQuote(plist)
                         + QStringLiteral(" 2>&1 || launchctl load -w ") + shellQuote(plist) + QStringLiteral(" 2>&1 || true"));
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    if (!self)
        co_return;
    appendLog(QStringLiteral("Re-loaded LaunchAgent: ")
              + describeLaunchctl(output ? std::optional<QString>(*output) : std::nullopt, 5,
                                  QStringLiteral("already loaded")));
}
