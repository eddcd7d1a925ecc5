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

// This user's gateway processes, by command line.
QList<qint64> running();

// SIGTERM, then SIGKILL for those still alive after the grace period.
QCoro::Task<void> terminate(QList<qint64> pids, std::chrono::milliseconds grace);

} // namespace GatewayProcesses
