/*
 * Brings the installed Orvane core up to the version bundled with the app. A run first recovers
 * from an interrupted one, compares versions and decides whether to go on; then it unpacks and
 * tests the new core in staging, stops the gateway, swaps the core in, and reinstalls and waits
 * for the gateway. Errors before the swap end the run without a rollback; later ones go through
 * `failAfterSwap`, which restores the backup. One run at a time is allowed, held by `m_isRunning`,
 * and state, progress and log are published as it advances.
 */
#include "OrvaneCoreUpgradeCoordinator.h"

#include "OrvaneCoreUpgradePolicy.h"
#include "OrvaneUpgradeReadiness.h"
#include "UpgradeFiles.h"

#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/OrvaneCoreManifest.h"
#include "Core/Install/OrvaneVersionComparator.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

const PhaseLog upgradeLog("CoreUpgrade");

// Used as the reason when `decode` returns nothing, since it gives none of its own.
QString manifestUndecodableDescription()
{
    return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
}

// Fixed labels for the phase log, kept apart from the texts shown to the user.
QString phaseName(OrvaneCoreUpgradePhase::Kind kind)
{
    switch (kind) {
    case OrvaneCoreUpgradePhase::Kind::Idle: return QStringLiteral("idle");
    case OrvaneCoreUpgradePhase::Kind::Checking: return QStringLiteral("checking");
    case OrvaneCoreUpgradePhase::Kind::UpToDate: return QStringLiteral("up_to_date");
    case OrvaneCoreUpgradePhase::Kind::Upgrading: return QStringLiteral("upgrading");
    case OrvaneCoreUpgradePhase::Kind::Upgraded: return QStringLiteral("upgraded");
    case OrvaneCoreUpgradePhase::Kind::Failed: return QStringLiteral("failed");
    case OrvaneCoreUpgradePhase::Kind::RolledBack: return QStringLiteral("rolled_back");
    }
    return {};
}

} // namespace

OrvaneCoreUpgradeCoordinator::OrvaneCoreUpgradeCoordinator(CommandExecutor *commandExecutor,
                                                           OrvaneService *orvaneService, QObject *parent)
    : QObject(parent)
    , m_commandExecutor(commandExecutor)
    , m_orvaneService(orvaneService)
{
}

OrvaneCoreUpgradeCoordinator::~OrvaneCoreUpgradeCoordinator() = default;

// Touches no member after the await, so unlike the coroutine it calls it needs no guard against
// destruction.
QCoro::Task<void> OrvaneCoreUpgradeCoordinator::ensureBundledCoreIsCurrent(bool force)
{
    auto task = performUpgradeBody(force);
    co_await task;
}

// Decides whether an upgrade is due and leaves the work itself to `upgrade`. Exits that still have
// a live coordinator must reach `end`, directly or through a failure method, or later calls would
// be turned away as already running.
QCoro::Task<void> OrvaneCoreUpgradeCoordinator::performUpgradeBody(bool force)
{
    // The coordinator may be destroyed during any suspension, so this pointer is tested after an
    // await before members are used again. The final await needs no test because nothing follows
    // it.
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    // Holds for forced runs too: `force` repeats an attempt but does not start a second one
    // alongside.
    if (m_isRunning)
        co_return;
    if (m_didAttemptThisLaunch && !force) {
        appendLog(QStringLiteral("Skipping core upgrade: already attempted once this launch"));
        co_return;
    }
    setRunning(true);
    // Set before the outcome is known, so a failed or skipped attempt also counts and only `force`
    // starts another one.
    m_didAttemptThisLaunch = true;
    setState(OrvaneCoreUpgradePhase::checking());
    setProgress(0.05);

    // Recovery precedes the manifest check, so it also happens on launches that turn out to have
    // nothing to upgrade.
    auto recoveryTask = recoverFromInterruptedUpgradeIfNeeded();
    co_await recoveryTask;
    if (!self)
        co_return;

    appendLog(QStringLiteral("Checking bundled Orvane core manifest"));
    const QString manifestPath = BundledResources::filePath(OrvaneCoreManifest::resourceFileName);
    QFile manifestFile(manifestPath);
    // An app without a bundled core is a normal case, so the run ends as idle and not as failed.
    if (manifestPath.isEmpty() || !QFileInfo::exists(manifestPath)) {
        appendLog(QStringLiteral("No bundled Orvane core manifest found; skipping core upgrade"));
        setState(OrvaneCoreUpgradePhase::idle());
        setProgress(0);
        end();
        co_return;
    }
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        failGenerally(OrvaneCoreUpgradeError::external(manifestFile.errorString()));
        co_return;
    }
    const std::optional<OrvaneCoreManifest> manifest = OrvaneCoreManifest::decode(manifestFile.readAll());
    if (!manifest) {
        failGenerally(OrvaneCoreUpgradeError::external(manifestUndecodableDescription()));
        co_return;
    }
    const QString target = manifest->orvaneVersion;

    auto versionProbe = runningOrvaneVersion();
    std::optional<QString> running = co_await versionProbe;
    if (!self)
        co_return;
    auto servingProbe = gatewayIsServing();
    bool serving = co_await servingProbe;
    if (!self)
        co_return;
    OrvaneCoreUpgradeEligibility verdict = OrvaneCoreUpgradePolicy::eligibility(running, target, serving, force);
    if (!verdict.isEligible()) {
        appendLog(verdict.payload);
        // A refusal can have several reasons. A running version equal to or above the target
        // counts as up to date, with full progress; an unknown or older one goes back to idle, and
        // the log holds the reason.
        const bool current = running && OrvaneVersionComparator::compare(*running, target) >= 0;
        setState(current ? OrvaneCoreUpgradePhase::upToDate(*running) : OrvaneCoreUpgradePhase::idle());
        setProgress(current ? 1.0 : 0);
        end();
        co_return;
    }
    // An unforced run waits and then probes again, because the version or the gateway's state may
    // have changed during the wait. Only the second verdict, made from fresh values, lets the swap
    // go ahead.
    if (!force) {
        appendLog(QStringLiteral("Waiting for idle window before considering a 6.10 -> bundled core swap"));
        auto idleWait = sleepFor(m_timings.idleWindow);
        co_await idleWait;
        if (!self)
            co_return;
        auto versionReprobe = runningOrvaneVersion();
        running = co_await versionReprobe;
        if (!self)
            co_return;
        auto servingReprobe = gatewayIsServing();
        serving = co_await servingReprobe;
        if (!self)
            co_return;
        verdict = OrvaneCoreUpgradePolicy::eligibility(running, target, serving, false);
        if (!verdict.isEligible()) {
            appendLog(verdict.payload);
            setState(OrvaneCoreUpgradePhase::idle());
            setProgress(0);
            end();
            co_return;
        }
    }

    appendLog(QStringLiteral("Running Orvane core is ") + running.value_or(QStringLiteral("unknown"))
              + QStringLiteral("; bundled target is ") + target);
    // The plan is published before the failure memory is asked, so it can be seen even when this
    // run is refused.
    m_lastPlan = OrvaneCoreUpgradePlan{running, target, manifest->bundleName};
    Q_EMIT lastPlanChanged();
    // The refusal has already set state and progress, so only the running flag is left to clear.
    if (!force && failureMemoryRefuses(target)) {
        end();
        co_return;
    }
    auto task = upgrade(running, target, manifest->bundleName, manifest->nodeRuntimeRequirement());
    co_await task;
}

// Refuses a target that failed recently, so that a broken upgrade does not stop the gateway again
// at every launch. The memory counts only for the same target and the same app version and for
// less than `failureMemorySeconds`; a new app version or another target is tried at once. On
// refusal it also sets the failed state, which the caller relies on.
bool OrvaneCoreUpgradeCoordinator::failureMemoryRefuses(const QString &target)
{
    const std::optional<OrvaneCoreUpgradeFailureMemory> memory = loadFailureMemory();
    if (!memory || memory->targetVersion != target || memory->appVersion != currentAppVersion())
        return false;
    if (memory->lastFailure.secsTo(QDateTime::currentDateTimeUtc()) >= failureMemorySeconds)
        return false;
    appendLog(QStringLiteral("Skipping core upgrade to ") + target + QStringLiteral(": it failed ")
              + QString::number(memory->failureCount) + QStringLiteral("x, last at ")
              + UpgradeFiles::dateDescription(memory->lastFailure) + QStringLiteral(". Use force repair to retry now."));
    setState(OrvaneCoreUpgradePhase::failed(QStringLiteral("Upgrade to ") + target
                                            + QStringLiteral(" failed previously; not retrying yet")));
    setProgress(0);
    return true;
}

// The arguments are taken by value because the coroutine uses them after suspending, when a
// caller's references might no longer be valid. It expects the running flag to be set already.
QCoro::Task<void> OrvaneCoreUpgradeCoordinator::upgrade(std::optional<QString> runningVersion, QString target,
                                                        QString bundleName,
                                                        std::optional<NodeRuntimeRequirement> nodeRequirement)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    setState(OrvaneCoreUpgradePhase::upgrading(target));
    appendLog(QStringLiteral("Upgrading Orvane core from ") + runningVersion.value_or(QStringLiteral("none"))
              + QStringLiteral(" to ") + target);

    // Migration comes before the checks that can refuse the upgrade; `gateBlocks` later looks at
    // the disk for state that is still left over.
    const OrvaneUpgradeMigrationReport report =
        OrvaneUpgradeReadiness::migrateLegacyState(homePath(), QDateTime::currentDateTimeUtc());
    if (report.actions.isEmpty()) {
        appendLog(QStringLiteral("Upgrade optimization: no legacy state to migrate"));
    } else {
        appendLog(QStringLiteral("Upgrade optimization migrated leftover 2026.6.x state before any gateway stop"));
        for (const QString &action : report.actions)
            appendLog(QStringLiteral("  - ") + action);
    }

    auto nodeTask = ensureNodeSatisfiesRequirement(nodeRequirement);
    const OrvaneCoreUpgradeResult<void> node = co_await nodeTask;
    if (!self)
        co_return;
    if (!node) {
        failGenerally(node.error());
        co_return;
    }

    if (!bundledCoreBundleURL(bundleName)) {
        appendLog(QStringLiteral("Not swapping to ") + target
                  + QStringLiteral(": bundled orvane-bundle.tar.gz is missing"));
        setState(OrvaneCoreUpgradePhase::failed(QStringLiteral("bundled orvane-bundle.tar.gz is missing")));
        setProgress(0);
        end();
        co_return;
    }
    const OrvaneCoreUpgradeResult<QString> bundle = bundledCoreBundleURL(bundleName);
    if (!bundle) {
        failGenerally(bundle.error());
        co_return;
    }

    // The new core is unpacked beside the live one, so a bad bundle is found while the installed
    // core is still in place.
    auto stagingTask = extractBundleToStaging(*bundle);
    const OrvaneCoreUpgradeResult<QString> staged = co_await stagingTask;
    if (!self)
        co_return;
    if (!staged) {
        failGenerally(staged.error());
        co_return;
    }
    setProgress(0.25);

    auto verifyTask = verifyStagedCore(*staged, target);
    const OrvaneCoreUpgradeResult<void> verified = co_await verifyTask;
    if (!self)
        co_return;
    if (!verified) {
        failGenerally(verified.error());
        co_return;
    }
    setProgress(0.4);

    auto gateTask = gateBlocks(*staged, target);
    const bool blocked = co_await gateTask;
    if (!self)
        co_return;
    // This exit does not call `recordFailure`, so a later launch may try again, for instance once
    // the leftover state is gone.
    if (blocked) {
        setState(OrvaneCoreUpgradePhase::failed(QStringLiteral("upgrade gate blocked ") + target));
        setProgress(0);
        end();
        co_return;
    }

    // The gateway is stopped only now, after the slow and fallible preparation, which keeps its
    // downtime short and leaves it alone when the gate refuses.
    setProgress(0.5);
    auto stopTask = stopGatewayIfRunning();
    co_await stopTask;
    if (!self)
        co_return;

    setProgress(0.55);
    const QStringList dropped = OrvaneUpgradeReadiness::dropMissingPluginInstallRecords(homePath());
    if (!dropped.isEmpty())
        appendLog(QStringLiteral("Dropped plugin install records whose directories are gone: ")
                  + dropped.join(QStringLiteral(", ")));

    const OrvaneCoreUpgradeResult<OrvaneCoreSwapBackup> backup = swapStagedOrvaneIntoPlace(*staged);
    if (!backup) {
        failGenerally(backup.error());
        co_return;
    }
    // The marker names the backup's root on disk. If the app ends between here and
    // `clearInflightMarker`, the next run can still learn that a swap was under way and where the
    // old core went.
    writeInflightMarker(target, backup->root);
    if (OrvaneUpgradeReadiness::stripDingTalkRejectedKeysFromLiveConfig(homePath()))
        appendLog(QStringLiteral("Stripped DingTalk keys the new schema rejects (live config backed up before swap)"));

    setProgress(0.65);
    auto installTask = installGateway();
    const OrvaneCoreUpgradeResult<void> installed = co_await installTask;
    if (!self)
        co_return;
    // From here on the old core is in the backup, so errors take the path that rolls back instead
    // of calling `failGenerally` directly.
    if (!installed) {
        auto failTask = failAfterSwap(installed.error(), target, *backup);
        co_await failTask;
        co_return;
    }

    setProgress(0.78);
    // Neither the doctor nor the launch step returns a result to judge; whether the new core works
    // is decided by the readiness wait below.
    auto doctorTask = runPostUpgradeDoctor();
    co_await doctorTask;
    if (!self)
        co_return;
    setProgress(0.86);
    auto launchTask = ensureGatewayProcessAfterInstall();
    co_await launchTask;
    if (!self)
        co_return;

    appendLog(QStringLiteral("Gateway start window elapsed; extending wait for first-boot migration"));
    // A first start may spend time migrating data, so readiness has its own budget. Running out of
    // it counts as a failed upgrade and brings the old core back.
    auto readyTask = waitForGatewayReady(m_timings.readinessBudget);
    const OrvaneCoreUpgradeResult<void> ready = co_await readyTask;
    if (!self)
        co_return;
    if (!ready) {
        auto failTask = failAfterSwap(ready.error(), target, *backup);
        co_await failTask;
        co_return;
    }

    if (m_orvaneService) {
        auto versionTask = m_orvaneService->fetchVersion();
        co_await versionTask;
        if (!self)
            co_return;
    }

    // The marker goes before the backup does; otherwise an interruption during the removal could
    // leave a marker that names a half-deleted backup.
    clearInflightMarker();
    const OrvaneCoreUpgradeResult<void> removed = removeBackupIfPossible(*backup);
    if (!removed) {
        auto failTask = failAfterSwap(removed.error(), target, *backup);
        co_await failTask;
        co_return;
    }
    pruneBackupRoots();
    // Success wipes the memory, so earlier failures are not held against a later attempt.
    removeFailureMemory();
    setState(OrvaneCoreUpgradePhase::upgraded(target));
    setProgress(1.0);
    appendLog(QStringLiteral("Orvane core upgraded to ") + target);
    end();
}

// Returns true when the swap must not happen. Two checks have to pass: the staged core's own
// pre-check output must hold no blocking phrase, and no leftover legacy state may remain on disk.
// The reasons are logged here, so the caller only reports that the gate was closed.
QCoro::Task<bool> OrvaneCoreUpgradeCoordinator::gateBlocks(QString stagedPrefix, QString target)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    auto precheckTask = stagedCorePrecheck(stagedPrefix);
    const StagedGateResult gate = co_await precheckTask;
    // With the coordinator gone the answer is "blocked", the one that lets nothing proceed.
    if (!self)
        co_return true;

    std::optional<QString> reason;
    // A pre-check that could not run tells nothing about the new core, so it blocks just like a
    // bad result.
    if (!gate.ran) {
        reason = QStringLiteral("staged-core pre-check could not run");
    } else {
        const QString output = gate.output.value_or(QString());
        const QString lowered = output.toLower();
        for (const QString &phrase : OrvaneUpgradeReadiness::blockingPhrases()) {
            // The search runs on lowercased output, so phrases must be lower case to match. The
            // logged reason is taken from the original text as the whole matching line, or is the
            // phrase itself if no line is found.
            if (lowered.contains(phrase)) {
                reason = OrvaneUpgradeReadiness::lineMatching(phrase, output).value_or(phrase);
                break;
            }
        }
    }
    if (reason) {
        appendLog(QStringLiteral("Not upgrading to ") + target + QStringLiteral(": ") + *reason);
        if (gate.output && !gate.output->isEmpty())
            appendLog(*gate.output);
        co_return true;
    }

    // Asked even after a clean pre-check, because the disk may hold state that its output did not
    // mention.
    const QStringList blockers = OrvaneUpgradeReadiness::remainingBlockersOnDisk(homePath());
    if (blockers.isEmpty())
        co_return false;
    appendLog(QStringLiteral("Not upgrading to ") + target + QStringLiteral(": leftover state still on disk after migration"));
    for (const QString &blocker : blockers)
        appendLog(QStringLiteral("  - ") + blocker);
    co_return true;
}

// Handles errors once the swap is done: remember the failure, restore the backup, then finish the
// run. It must be given the backup made by this run's swap.
QCoro::Task<void> OrvaneCoreUpgradeCoordinator::failAfterSwap(OrvaneCoreUpgradeError error, QString target,
                                                              OrvaneCoreSwapBackup backup)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    appendLog(QStringLiteral("Upgrade failed after swap: ") + error.localizedDescription());
    // Recorded before the rollback, so the failure is remembered even if the app quits while
    // restoring.
    recordFailure(target);
    auto rollbackTask = rollback(backup);
    co_await rollbackTask;
    if (!self)
        co_return;
    // Has to precede `failGenerally`, which keeps a rolled-back state but would otherwise report a
    // plain failure.
    setState(OrvaneCoreUpgradePhase::rolledBack(error.localizedDescription()));
    failGenerally(error);
}

// Logs the error and ends the run. A rolled-back state from an earlier run cannot hide a new
// error, because each run moves to "checking" first.
void OrvaneCoreUpgradeCoordinator::failGenerally(const OrvaneCoreUpgradeError &error)
{
    appendLog(QStringLiteral("Core upgrade failed: ") + error.localizedDescription());
    if (m_state.kind != OrvaneCoreUpgradePhase::Kind::RolledBack)
        setState(OrvaneCoreUpgradePhase::failed(error.localizedDescription()));
    end();
}

// Releases the lock that `performUpgradeBody` tests; state and progress should be final by then,
// as observers may react at once.
void OrvaneCoreUpgradeCoordinator::end()
{
    setRunning(false);
}

// The line reaches memory and the views first, so it is still shown when the folder or file cannot
// be opened. Failing to write the file is ignored, since logging must not stop an upgrade.
void OrvaneCoreUpgradeCoordinator::appendLog(const QString &message)
{
    const QString line = QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral("] ") + message + QLatin1Char('\n');
    m_log.append(line);
    Q_EMIT logChanged();

    // The trace is the app's own: owner-only, and never written through a link.
    const QString logPath = HomeDirectory::orvaneFilePath(QStringLiteral("core-upgrade.log"));
    if (!PrivateFiles::ensureFolder(HomeDirectory::orvaneDirectory()))
        return;
    QFile file(logPath);
    if (PrivateFiles::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8());
}

void OrvaneCoreUpgradeCoordinator::setState(const OrvaneCoreUpgradePhase &state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Only the label of the phase is logged here; versions and error texts go through `appendLog`.
    upgradeLog.info(QStringLiteral("core_upgrade_state"), {{QStringLiteral("state"), phaseName(state.kind)}});
    Q_EMIT stateChanged();
}

void OrvaneCoreUpgradeCoordinator::setProgress(double progress)
{
    // `qFuzzyCompare` works relative to its operands and is of no use near zero, so both are
    // shifted by one: going from 0 to 0.05 compares 1.0 with 1.05 and counts as a change.
    if (qFuzzyCompare(m_progress + 1.0, progress + 1.0))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void OrvaneCoreUpgradeCoordinator::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

QString OrvaneCoreUpgradeCoordinator::homePath() const
{
    return HomeDirectory::path();
}

QString OrvaneCoreUpgradeCoordinator::npmGlobalNodeModulesDir() const
{
    return homePath() + QStringLiteral("/.npm-global/lib/node_modules");
}

QString OrvaneCoreUpgradeCoordinator::npmGlobalBinDir() const
{
    return homePath() + QStringLiteral("/.npm-global/bin");
}

// The order decides which binary wins: the app's own Node comes before any Homebrew or system one,
// and the global npm folder follows it. The result has no trailing colon, so a caller must add one
// before appending more.
QString OrvaneCoreUpgradeCoordinator::shellPathPrefix() const
{
    return QStringList{homePath() + QStringLiteral("/.orvane/node/bin"), homePath() + QStringLiteral("/.npm-global/bin"),
                       QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                       QStringLiteral("/bin")}
        .join(QLatin1Char(':'));
}

QString OrvaneCoreUpgradeCoordinator::stagingDirectory() const
{
    return homePath() + QStringLiteral("/.orvane/core-upgrade-staging");
}

QString OrvaneCoreUpgradeCoordinator::backupsDirectory() const
{
    return homePath() + QStringLiteral("/.orvane/core-upgrade-backups");
}

QString OrvaneCoreUpgradeCoordinator::inflightMarkerPath() const
{
    return homePath() + QStringLiteral("/.orvane/core-upgrade-inflight.json");
}

QString OrvaneCoreUpgradeCoordinator::dedicatedNodePath() const
{
    return homePath() + QStringLiteral("/.orvane/node/bin/node");
}

// The failure memory is compared with this value, so builds without a version all count as the
// same app, "unknown".
QString OrvaneCoreUpgradeCoordinator::currentAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

// Shortens launchctl output for the log. Missing or blank output counts as "ok", and one expected
// error code is replaced by its meaning. With `quietCode` 5, "Load failed: 5: Input/output error"
// contains ": 5:" and gives `quietMeaning`, while ": 15:" does not match and the trimmed text is
// returned.
QString OrvaneCoreUpgradeCoordinator::describeLaunchctl(const std::optional<QString> &output, int quietCode,
                                                        const QString &quietMeaning)
{
    const QString trimmed = output.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("ok");
    if (trimmed.contains(QStringLiteral(": ") + QString::number(quietCode) + QLatin1Char(':')))
        return quietMeaning;
    return trimmed;
}

bool OrvaneCoreUpgradeCoordinator::itemExistsIncludingSymlink(const QString &path)
{
    return UpgradeFiles::itemExistsIncludingSymlink(path);
}
