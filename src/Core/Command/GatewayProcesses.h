#pragma once

#include <QList>
#include <QStringList>
#include <chrono>

#include <QCoro/QCoroTask>

// Finding and ending the core's gateway processes by hand: only processes of
// this user whose command line runs the gateway, never this app or its
// ancestors.
namespace GatewayProcesses {

// The core entry (orvane, orvane.mjs) as program or script, then "gateway"
// with nothing after it but "run" or options.
bool isGatewayCommandLine(const QStringList &arguments);

QStringList commandLineOf(qint64 pid);
bool belongsToThisUser(qint64 pid);
bool isProtected(qint64 pid);
bool isAlive(qint64 pid);

// Whether the process runs with HOME set to the given folder.
bool runsUnderHome(qint64 pid, const QString &home);

// This user's gateway processes for this home folder, by command line; a
// gateway of another home (another account's test run, say) is not ours.
QList<qint64> running(const QString &home);

// SIGTERM, then SIGKILL for those still alive after the grace period.
QCoro::Task<void> terminate(QList<qint64> pids, std::chrono::milliseconds grace);

} // namespace GatewayProcesses
