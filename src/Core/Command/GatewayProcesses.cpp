/*
 * Reads /proc to find gateway processes and ends them with signals. running() passes each pid
 * through the protection, owner, command line and HOME checks, and terminate() signals a list of
 * pids and polls until they are gone. terminate() repeats none of those checks, so its list should
 * come from running(). A process can end between any two reads, so the readers give an empty or
 * zero value when an entry can't be opened.
 */
#include "GatewayProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <QCoro/QCoroTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace GatewayProcesses {

namespace {

QString procPath(qint64 pid, const char *entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The fields after "pid (comm) ": state, ppid, …; comm may hold blanks and parentheses.
QList<QByteArray> statFieldsOf(qint64 pid)
{
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The last parenthesis ends comm even when the name has one itself: "7 (a) b) S 1" yields "S",
    // "1".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    return text.mid(close + 2).split(' ');
}

qint64 parentOf(qint64 pid)
{
    const QList<QByteArray> fields = statFieldsOf(pid);
    // Zero for an unreadable process also ends the ancestor walk in isProtected().
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// Clock ticks after boot; tells a reused pid from the process we signalled.
QByteArray startTimeOf(qint64 pid)
{
    const QList<QByteArray> fields = statFieldsOf(pid);
    // The start time is field 22 of stat, and this list begins at field 3, hence index 19.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

const QSet<QString> &entryNames()
{
    static const QSet<QString> names{QStringLiteral("orvane"), QStringLiteral("orvane.mjs"), QStringLiteral("orvane.js")};
    return names;
}

} // namespace

bool isGatewayCommandLine(const QStringList &arguments)
{
    // The entry may be the program itself or the script after an interpreter: "node /x/orvane.mjs
    // gateway run" matches at index 1.
    for (qsizetype entry = 0; entry < std::min<qsizetype>(2, arguments.size()); ++entry) {
        if (!entryNames().contains(QFileInfo(arguments.at(entry)).fileName()))
            continue;
        // value() gives an empty string past the end, so a bare "orvane" is refused here and
        // "orvane gateway" is accepted below. "orvane gateway status" fails the last test.
        if (arguments.value(entry + 1) != QLatin1String("gateway"))
            return false;
        const QString next = arguments.value(entry + 2);
        return next.isEmpty() || next == QLatin1String("run") || next.startsWith(QLatin1Char('-'));
    }
    return false;
}

QStringList commandLineOf(qint64 pid)
{
    QFile file(procPath(pid, "cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    // The kernel ends each argument with a NUL, so the split leaves an empty last piece; skipping
    // empty pieces drops empty arguments too.
    for (const QByteArray &argument : file.readAll().split('\0')) {
        if (!argument.isEmpty())
            arguments.append(QString::fromLocal8Bit(argument));
    }
    return arguments;
}

bool belongsToThisUser(qint64 pid)
{
    struct stat info{};
    return ::stat(QFile::encodeName(procPath(pid, "")).constData(), &info) == 0 && info.st_uid == ::getuid();
}

bool isProtected(qint64 pid)
{
    // Climbs from this process through its parents and stops at pid 1, or at 0 when a parent can't
    // be read.
    for (qint64 ancestor = ::getpid(); ancestor > 1; ancestor = parentOf(ancestor)) {
        if (ancestor == pid)
            return true;
    }
    // To kill(), 0 and negative numbers mean process groups, so they are refused along with init.
    return pid <= 1;
}

bool isAlive(qint64 pid)
{
    // Signal 0 is not delivered; it only tests whether the pid can be signalled.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie has exited already.
    const QList<QByteArray> fields = statFieldsOf(pid);
    return fields.isEmpty() || fields.first() != "Z";
}

bool runsUnderHome(qint64 pid, const QString &home)
{
    QFile file(procPath(pid, "environ"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        // The first HOME entry decides; cleaning both paths makes "/home/a/" equal "/home/a".
        if (entry.startsWith("HOME="))
            return QDir::cleanPath(QFile::decodeName(entry.mid(5))) == QDir::cleanPath(home);
    }
    return false;
}

QList<qint64> running(const QString &home)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Names such as "self" are not numbers and drop out before any process is inspected.
        if (!numeric || isProtected(pid) || !belongsToThisUser(pid))
            continue;
        if (isGatewayCommandLine(commandLineOf(pid)) && runsUnderHome(pid, home))
            pids.append(pid);
    }
    return pids;
}

QCoro::Task<void> terminate(QList<qint64> pids, std::chrono::milliseconds grace)
{
    // The start times are taken before the signal, while each pid still stands for the process
    // that was chosen.
    QHash<qint64, QByteArray> startTimes;
    for (const qint64 pid : std::as_const(pids)) {
        startTimes.insert(pid, startTimeOf(pid));
        ::kill(pid_t(pid), SIGTERM);
    }
    const auto step = std::chrono::milliseconds(100);
    // With a grace of 250 ms the checks fall at about 0, 100 and 200 ms, and SIGKILL follows at
    // about 300. A grace of zero skips the loop and goes straight to SIGKILL.
    for (auto waited = std::chrono::milliseconds(0); waited < grace; waited += step) {
        pids.removeIf([](qint64 pid) { return !isAlive(pid); });
        if (pids.isEmpty())
            co_return;
        co_await QCoro::sleepFor(step);
    }
    for (const qint64 pid : std::as_const(pids)) {
        // During the wait a pid may have passed to a new process, whose start time differs and
        // which is then left alone.
        if (isAlive(pid) && startTimeOf(pid) == startTimes.value(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace GatewayProcesses
