/*
 * Runs the real upgrade coordinator with its outside steps replaced by prepared answers. A test
 * fills script, starts an upgrade, and reads calls to see which steps ran and in what order. The
 * overrides note their name in calls, with bundledCoreBundleURL and a swap of a real path as the
 * exceptions, and then return the scripted value. The run functions go the other way and execute
 * the base class version of a step that is overridden here. The using lines open protected file
 * helpers of the base class to tests.
 */
#pragma once

#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"

#include <QStringList>
#include <deque>

// The coordinator with every step that runs a command or probes the
// network scripted; file steps stay real unless a script replaces them.
class ScriptedUpgradeCoordinator : public OrvaneCoreUpgradeCoordinator
{
public:
    using OrvaneCoreUpgradeCoordinator::clearInflightMarker;
    using OrvaneCoreUpgradeCoordinator::loadFailureMemory;
    using OrvaneCoreUpgradeCoordinator::pruneBackupRoots;
    using OrvaneCoreUpgradeCoordinator::restoreConfigIfNeeded;
    using OrvaneCoreUpgradeCoordinator::recordFailure;
    using OrvaneCoreUpgradeCoordinator::restoreOrvaneFiles;
    using OrvaneCoreUpgradeCoordinator::writeInflightMarker;

    // Holds the answer of each scripted step. The defaults let the steps succeed, so a test
    // changes just the answer it is about.
    struct Script
    {
        // One entry is used per call and the last one repeats. With {A, B} the calls get A, B, B
        // and so on; the default reports 2026.6.10 every time.
        std::deque<std::optional<QString>> runningVersions{QStringLiteral("2026.6.10")};
        std::deque<bool> serving{true};
        OrvaneCoreUpgradeResult<void> node{};
        bool bundlePresent = true;
        // swapStagedOrvaneIntoPlace recognises exactly this path as scripted. Another path here
        // leads to the real swap.
        OrvaneCoreUpgradeResult<QString> staged{QStringLiteral("/staged")};
        OrvaneCoreUpgradeResult<void> verified{};
        StagedGateResult gate{QStringLiteral("Config valid"), true};
        std::optional<OrvaneCoreUpgradeError> swapError;
        OrvaneCoreUpgradeResult<void> installed{};
        OrvaneCoreUpgradeResult<void> ready{};
        OrvaneCoreUpgradeResult<void> backupRemoved{};
        // When false, a rollback is recorded but changes nothing on disk.
        bool realRollback = false;
    };

    // Both constructor arguments of the base are null, so a test must stay with steps that don't
    // need them. The timings keep waits short: no idle window, and a recovery grace of 200 ms
    // polled every 20 ms, which leaves room for about ten polls.
    explicit ScriptedUpgradeCoordinator(const QString &userDefaultsFile)
        : OrvaneCoreUpgradeCoordinator(nullptr, nullptr)
    {
        Timings timings;
        timings.idleWindow = std::chrono::milliseconds(0);
        timings.recoveryGrace = std::chrono::milliseconds(200);
        timings.recoveryPollInterval = std::chrono::milliseconds(20);
        setTimings(timings);
        setUserDefaultsFile(userDefaultsFile);
    }

    Script script;
    QStringList calls;

    // The qualified name bypasses the override below, so the base rollback runs and "rollback" is
    // not added to calls. Virtual steps that it calls still reach the overrides. The task is a
    // named local so that it lives until the await has finished.
    QCoro::Task<void> runRollback(OrvaneCoreSwapBackup backup)
    {
        auto task = OrvaneCoreUpgradeCoordinator::rollback(backup);
        co_await task;
    }
    QCoro::Task<OrvaneCoreUpgradeResult<void>> runVerification(QString stagedPrefix, QString expected)
    {
        auto task = OrvaneCoreUpgradeCoordinator::verifyStagedCore(stagedPrefix, expected);
        co_return co_await task;
    }
    // The override of this step just records "recover", so this is the way for a test to reach the
    // real recovery.
    QCoro::Task<void> runRecovery()
    {
        auto task = OrvaneCoreUpgradeCoordinator::recoverFromInterruptedUpgradeIfNeeded();
        co_await task;
    }

protected:
    QCoro::Task<void> recoverFromInterruptedUpgradeIfNeeded() override
    {
        calls << QStringLiteral("recover");
        co_return;
    }
    QCoro::Task<std::optional<QString>> runningOrvaneVersion() override
    {
        calls << QStringLiteral("running");
        co_return next(script.runningVersions);
    }
    QCoro::Task<bool> gatewayIsServing() override
    {
        calls << QStringLiteral("serving");
        co_return next(script.serving);
    }
    QCoro::Task<OrvaneCoreUpgradeResult<void>> ensureNodeSatisfiesRequirement(std::optional<NodeRuntimeRequirement>) override
    {
        calls << QStringLiteral("node");
        co_return copyOf(script.node);
    }
    // Being const, this override can't append to calls; a missing bundle shows up through the
    // returned error alone.
    OrvaneCoreUpgradeResult<QString> bundledCoreBundleURL(const QString &name) const override
    {
        if (!script.bundlePresent)
            return std::unexpected(OrvaneCoreUpgradeError::bundleNotFound(name));
        return QStringLiteral("/bundle/") + name;
    }
    QCoro::Task<OrvaneCoreUpgradeResult<QString>> extractBundleToStaging(QString) override
    {
        calls << QStringLiteral("stage");
        co_return copyOf(script.staged);
    }
    QCoro::Task<OrvaneCoreUpgradeResult<void>> verifyStagedCore(QString, QString) override
    {
        calls << QStringLiteral("verify");
        co_return copyOf(script.verified);
    }
    QCoro::Task<StagedGateResult> stagedCorePrecheck(QString) override
    {
        calls << QStringLiteral("gate");
        co_return copyOf(script.gate);
    }
    QCoro::Task<void> stopGatewayIfRunning() override
    {
        calls << QStringLiteral("stop");
        co_return;
    }
public:
    // Public, unlike its neighbours, so a test can call it directly. Any path but "/staged" goes
    // to the real swap in the base class and leaves no entry in calls.
    OrvaneCoreUpgradeResult<OrvaneCoreSwapBackup> swapStagedOrvaneIntoPlace(const QString &stagedPrefix) override
    {
        if (stagedPrefix != QLatin1String("/staged"))
            return OrvaneCoreUpgradeCoordinator::swapStagedOrvaneIntoPlace(stagedPrefix);
        calls << QStringLiteral("swap");
        if (script.swapError)
            return std::unexpected(*script.swapError);
        // Names a backup folder under the home path without creating it, and the three other
        // fields stay unset because nothing was moved.
        return OrvaneCoreSwapBackup{backupsRoot(), std::nullopt, std::nullopt, std::nullopt};
    }

protected:
    QCoro::Task<OrvaneCoreUpgradeResult<void>> installGateway() override
    {
        calls << QStringLiteral("install");
        co_return copyOf(script.installed);
    }
    QCoro::Task<void> runPostUpgradeDoctor() override
    {
        calls << QStringLiteral("doctor");
        co_return;
    }
    QCoro::Task<void> ensureGatewayProcessAfterInstall() override
    {
        calls << QStringLiteral("launch");
        co_return;
    }
    // Ignores the timeout and answers at once, so a scripted failure costs no waiting time.
    QCoro::Task<OrvaneCoreUpgradeResult<void>> waitForGatewayReady(std::chrono::milliseconds) override
    {
        calls << QStringLiteral("ready");
        co_return copyOf(script.ready);
    }
    // A scripted failure returns before the base class is reached, so the backup stays on disk.
    // Otherwise the real removal runs and its own result is returned, which may still be an error.
    OrvaneCoreUpgradeResult<void> removeBackupIfPossible(const OrvaneCoreSwapBackup &backup) override
    {
        calls << QStringLiteral("removeBackup");
        if (!script.backupRemoved)
            return script.backupRemoved;
        return OrvaneCoreUpgradeCoordinator::removeBackupIfPossible(backup);
    }
    QCoro::Task<void> rollback(OrvaneCoreSwapBackup backup) override
    {
        calls << QStringLiteral("rollback");
        if (script.realRollback) {
            auto task = OrvaneCoreUpgradeCoordinator::rollback(backup);
            co_await task;
        }
    }

private:
    QString backupsRoot() const { return homePathForTests() + QStringLiteral("/.orvane/core-upgrade-backups/orvane-x"); }
    QString homePathForTests() const { return homePath(); }

    // QCoro moves from what co_return names, so a script value is copied first.
    template<typename T>
    static T copyOf(const T &value)
    {
        return value;
    }

    // The deque must not be empty, since front() on an empty one is undefined. A script that sets
    // one of them therefore needs at least one entry.
    template<typename T>
    static T next(std::deque<T> &values)
    {
        // Copied before pop_front, which destroys the element that front() refers to. The size
        // check keeps the last entry for later calls.
        T value = values.front();
        if (values.size() > 1)
            values.pop_front();
        return value;
    }
};
