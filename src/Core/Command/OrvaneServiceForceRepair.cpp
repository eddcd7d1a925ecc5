/*
 * Repairs the gateway in one pass and gathers what happened in a single ForceRepairReport. The
 * configuration file is made readable first, then two required settings are read and rewritten
 * where needed, large logs are emptied, gateway processes are ended, the Node runtime is reported
 * and the service is started. A failed step is recorded and the next one still runs; the pass
 * stops early when the service object is gone. The steps take the report by reference, so it must
 * outlive them.
 */
#include "OrvaneService.h"

#include "CoreCliHelpers.h"
#include "GatewayProcesses.h"
#include "SafeGatewayConfigVerification.h"
#include "SafeGatewayRepairCommands.h"
#include "SafeGatewayRepairCoordinator.h"
#include "SafeGatewayShellResult.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/ShellQuote.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

namespace {

constexpr double settingTimeout = 30;
constexpr double killTimeout = 15;
constexpr double pauseAfterKill = 1.5;
const QByteArray byteOrderMark("\xEF\xBB\xBF");

QString configPath()
{
    return HomeDirectory::path() + QStringLiteral("/.orvane/orvane.json");
}

QStringList gatewayLogs()
{
    const QString home = HomeDirectory::path();
    return {home + QStringLiteral("/.orvane/logs/gateway.log"), home + QStringLiteral("/.orvane/logs/gateway.err.log"),
            home + QStringLiteral("/Library/Logs/orvane/gateway.log")};
}

// Accepts `{}` but turns down `[1]`, and also an empty file, which is a parse error.
bool isConfigObject(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // The core reads an object; an array parses but is no configuration.
    return error.error == QJsonParseError::NoError && document.isObject();
}

QList<qint64> pidsIn(const std::optional<QString> &output)
{
    QList<qint64> pids;
    for (const QString &line : output.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 pid = line.trimmed().toLongLong(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    return pids;
}

} // namespace

QCoro::Task<ForceRepairReport> OrvaneService::forceRepairGateway()
{
    // The object may be destroyed while a step is suspended, so self is tested after each co_await
    // before a member is touched. The report lives in this coroutine's frame and can still be
    // returned then.
    QPointer<OrvaneService> self(this);
    ForceRepairReport report;
    addLog(QStringLiteral("Emergency force repair: starting"));
    repairConfigFile(report);
    co_await repairRequiredGatewaySettings(report);
    if (!self)
        co_return report;
    truncateOversizedLogs(report);
    co_await forceKillGatewayProcesses(report);
    if (!self)
        co_return report;
    co_await reportNodeRuntimeSupport(report);
    if (!self)
        co_return report;
    // The start comes last, after the old gateway processes were ended and given time to release
    // the port.
    const Outcome started = co_await start();
    if (!self)
        co_return report;
    if (started)
        report.append(QStringLiteral("repair.step.restarted"));
    else
        report.fail(QStringLiteral("repair.step.restartFailed"), {started.error().localizedDescription()});
    addLog(QStringLiteral("Emergency force repair: finished (success=%1)").arg(report.success ? "true" : "false"));
    co_return report;
}

void OrvaneService::repairConfigFile(ForceRepairReport &report)
{
    const QString path = configPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.append(QStringLiteral("repair.step.configMissing"));
        return;
    }
    QByteArray data = file.readAll();
    file.close();

    // The stripped bytes are written back before they are judged as JSON, so one run can report
    // both the stripped mark and a good file. If the write fails, the method stops there without
    // judging the content.
    if (data.startsWith(byteOrderMark)) {
        data.remove(0, byteOrderMark.size());
        if (!AtomicJsonFile::writeBytes(path, data, AtomicJsonFile::Mode::OwnerOnly)) {
            report.fail(QStringLiteral("repair.step.configWriteFailed"));
            return;
        }
        report.append(QStringLiteral("repair.step.configBOMStripped"));
    }

    if (isConfigObject(data)) {
        report.append(QStringLiteral("repair.step.configOK"));
        return;
    }
    // Keep the broken file for the user; never delete it.
    const std::expected<QString, QString> quarantine = AtomicJsonFile::moveAside(path, QStringLiteral("broken"));
    if (!quarantine) {
        report.fail(QStringLiteral("repair.step.configUnreadable"), {quarantine.error()});
        return;
    }
    report.append(QStringLiteral("repair.step.configQuarantined"), {QFileInfo(*quarantine).fileName()});
}

// Missing or undecodable output counts as failure, just like a command that reports a failing
// status. No member is used after the co_await, so no self check is needed here.
QCoro::Task<bool> OrvaneService::runWrappedStep(const QString &command)
{
    const QString line = SafeGatewayRepairCommands::reportingExitStatus(command);
    const std::optional<QString> output = co_await runCommand(line, settingTimeout);
    const std::optional<SafeGatewayShellResult> result = SafeGatewayShellResult::decode(output);
    co_return result && result->succeeded();
}

// Each setting is read, written if it is not as expected, and read again. A write that reports
// success is not enough: the second read must show the expected value before the setting counts as
// repaired.
QCoro::Task<void> OrvaneService::repairRequiredGatewaySettings(ForceRepairReport &report)
{
    QPointer<OrvaneService> self(this);
    struct Setting
    {
        const char *read;
        const char *write;
        bool (*isExpected)(const QString &);
        const char *repairedKey;
        const char *failedKey;
    };
    const Setting settings[] = {
        {SafeGatewayRepairCoordinator::readDMScopeCommand, SafeGatewayRepairCoordinator::writeDMScopeCommand,
         &SafeGatewayConfigVerification::isExpectedDMScope, "repair.step.dmScopeRepaired", "repair.step.dmScopeFailed"},
        {SafeGatewayRepairCoordinator::readDeferralCommand, SafeGatewayRepairCoordinator::writeDeferralCommand,
         &SafeGatewayConfigVerification::isExpectedDeferralTimeout, "repair.step.deferralRepaired",
         "repair.step.deferralFailed"},
    };
    for (const Setting &setting : settings) {
        const QString readLine = SafeGatewayRepairCommands::reportingExitStatus(QString::fromLatin1(setting.read));
        const std::optional<QString> beforeOutput = co_await runCommand(readLine, settingTimeout);
        const std::optional<SafeGatewayShellResult> before = SafeGatewayShellResult::decode(beforeOutput);
        if (!self)
            co_return;
        // A value that is already right skips the write and is reported under the same key as one
        // just repaired.
        if (before && before->succeeded() && setting.isExpected(before->output)) {
            report.append(QString::fromLatin1(setting.repairedKey));
            continue;
        }
        const bool written = co_await runWrappedStep(QString::fromLatin1(setting.write));
        if (!self)
            co_return;
        if (!written) {
            report.fail(QString::fromLatin1(setting.failedKey));
            continue;
        }
        const std::optional<QString> afterOutput = co_await runCommand(readLine, settingTimeout);
        const std::optional<SafeGatewayShellResult> after = SafeGatewayShellResult::decode(afterOutput);
        if (!self)
            co_return;
        if (after && after->succeeded() && setting.isExpected(after->output))
            report.append(QString::fromLatin1(setting.repairedKey));
        else
            report.fail(QString::fromLatin1(setting.failedKey));
    }
}

void OrvaneService::truncateOversizedLogs(ForceRepairReport &report)
{
    qint64 freed = 0;
    for (const QString &path : gatewayLogs()) {
        const QFileInfo info(path);
        // A log exactly at the limit is kept. The existence test must come before the ReadWrite
        // open, which would otherwise create a missing file.
        if (!info.exists() || info.size() <= gatewayLogSizeLimit)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            continue;
        freed += info.size();
        // Emptying in place keeps the same file, so a process that has it open goes on writing to
        // it rather than to a deleted one.
        file.resize(0);
    }
    if (freed > 0)
        report.append(QStringLiteral("repair.step.logsTruncated"), {QLocale::system().formattedDataSize(freed)});
}

QCoro::Task<void> OrvaneService::forceKillGatewayProcesses(ForceRepairReport &report)
{
    QPointer<OrvaneService> self(this);
    // The -t option prints bare process ids, one per line, as pidsIn expects, and the LISTEN
    // filter leaves out clients merely connected to the port.
    const QString listenerLine = QStringLiteral("lsof -ti tcp:%1 -sTCP:LISTEN 2>/dev/null").arg(m_port);

    // Only this user's gateway: the listener when it is one, and every
    // process whose command line runs the gateway. Never a program that
    // merely mentions it, nor this app or the shell that runs our lines.
    QList<qint64> targets = GatewayProcesses::running(HomeDirectory::path());
    const std::optional<QString> listeners = co_await runShellQuietly(listenerLine, killTimeout);
    if (!self)
        co_return;
    for (const qint64 pid : pidsIn(listeners)) {
        // The first test keeps an id already listed from being added twice; the others must all
        // pass before a listener is ended.
        if (!targets.contains(pid) && !GatewayProcesses::isProtected(pid) && GatewayProcesses::belongsToThisUser(pid)
            && GatewayProcesses::isGatewayCommandLine(GatewayProcesses::commandLineOf(pid)))
            targets.append(pid);
    }
    if (!targets.isEmpty())
        addLog(QStringLiteral("Emergency force repair: ending %1 gateway process(es)").arg(targets.size()));
    co_await GatewayProcesses::terminate(targets, m_gatewayKillGrace);
    if (!self)
        co_return;

    // Ended processes may need a moment to release the port; looking at once could report it as
    // busy.
    co_await pause(pauseAfterKill);
    if (!self)
        co_return;
    const std::optional<QString> remaining = co_await runShellQuietly(listenerLine, killTimeout);
    if (!self)
        co_return;
    // Blank or missing output counts as a free port. A busy one is recorded as a failure, yet the
    // caller still goes on to start the service.
    if (remaining && !remaining->trimmed().isEmpty())
        report.fail(QStringLiteral("repair.step.portStillBusy"), {QString::number(m_port)});
    else
        report.append(QStringLiteral("repair.step.processesKilled"));
}

QCoro::Task<void> OrvaneService::reportNodeRuntimeSupport(ForceRepairReport &report)
{
    QPointer<OrvaneService> self(this);
    const std::optional<DedicatedNodeSupport> support = co_await dedicatedNodeSupport();
    if (!self || !support)
        co_return;
    // Both a known version and a satisfied requirement are needed for the good line. An
    // unsupported runtime is added with append, not fail, and an absent version is shown as
    // "missing".
    if (support->version && support->isSatisfied)
        report.append(QStringLiteral("repair.step.nodeOK"), {*support->version});
    else
        report.append(QStringLiteral("repair.step.nodeUnsupported"),
                      {support->version.value_or(QStringLiteral("missing")), support->requirementText});
}
