#pragma once

// Whole programs started from exec to their first drawn frame: the app's own
// executable and the bare Qt Quick program beside it in build/bin, each timed
// by this process's clock from spawn until the program says it drew.

#include "BenchAppSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstdio>

namespace BenchProcess {

struct FirstFrame
{
    double ms = 0;
    double residentKilobytes = 0;
    double peakKilobytes = 0;
    // Shared objects mapped a moment after the frame, once its line was read.
    QStringList libraries;
    // How many shared libraries the program had loaded at the frame itself,
    // as it counts them in its frame line (the work after a frame may load
    // more before the list above is read); the list's size for a program
    // that does not say.
    double librariesAtFrame = 0;
    // Proportional set size of the program and its child processes then.
    double familyPssMegabytes = 0;
    // CPU time the main thread had run by then, less swayed by a busy
    // machine than the time to the frame.
    double mainThreadCpuMs = 0;
};

inline QString programPath(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// A private home, no session bus (so the app keeps its sign-in in the home's
// file store) and the app's start-up trace lines on.
inline QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.orvane.installer.Startup.trace.debug=true"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

inline QStringList mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            libraries.insert(QString::fromLocal8Bit(line.mid(slash)));
    }
    QStringList sorted(libraries.cbegin(), libraries.cend());
    sorted.sort();
    return sorted;
}

// Proportional set size of one process (shared pages split among their users).
inline double pssMegabytes(const QString &pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The process `root` and every process below it (the web engine's helpers).
inline double familyPssMegabytes(qint64 root)
{
    QHash<QString, QString> parents;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The parent's pid is the second field after the parenthesised command name.
        parents.insert(pid, QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1)));
    }
    QStringList family{QString::number(root)};
    for (qsizetype i = 0; i < family.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == family.at(i))
                family.append(it.key());
        }
    }
    double total = 0;
    for (const QString &pid : family)
        total += pssMegabytes(pid);
    return total;
}

// The first field of a thread's schedstat: nanoseconds it ran on a CPU.
inline double mainThreadCpuMs(qint64 pid)
{
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
}

inline double field(const QByteArray &line, const char *key)
{
    const QRegularExpression pattern(QStringLiteral("\\b%1=(\\d+)").arg(QLatin1String(key)));
    return pattern.match(QString::fromLatin1(line)).captured(1).toDouble();
}

// The bare program's "frame …" or the app's "phase=first_frame
// screen=<screen> …" line; empty while neither came.
inline QByteArray frameLine(const QByteArray &output, const QByteArray &screen)
{
    for (const QByteArray &line : output.split('\n')) {
        if (screen.isEmpty() ? line.startsWith("frame ") : line.contains("phase=first_frame screen=" + screen + ' '))
            return line;
    }
    return {};
}

// Reads `child`'s output until its first frame of `screen` is reported and
// returns that line; a program that ends or stays silent for two minutes
// without one fails the bench.
inline QByteArray awaitFrameLine(QProcess &child, const QByteArray &screen)
{
    QByteArray output;
    QByteArray line;
    while (line.isEmpty() && child.waitForReadyRead(120'000)) {
        output += child.readAll();
        line = frameLine(output, screen);
    }
    if (line.isEmpty()) {
        std::fprintf(stderr, "%s", output.constData());
        child.kill();
        child.waitForFinished();
        BenchAppSetup::require(false, "a program showed no first frame");
    }
    return line;
}

inline void endChild(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(30'000)) {
        child.kill();
        child.waitForFinished();
    }
}

// Starts `program` and times it until it reports the first frame of
// `screen` (empty: the bare program's frame), then ends it.
inline FirstFrame firstFrame(const QString &program, const QStringList &arguments, const QString &home,
                             const QByteArray &screen = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environmentFor(home));
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    const QByteArray line = awaitFrameLine(child, screen);
    FirstFrame frame;
    frame.ms = double(clock.nsecsElapsed()) / 1e6;
    frame.mainThreadCpuMs = mainThreadCpuMs(child.processId());
    frame.libraries = mappedLibraries(child.processId());
    frame.librariesAtFrame = line.contains(" libraries=") ? field(line, "libraries") : double(frame.libraries.size());
    frame.familyPssMegabytes = familyPssMegabytes(child.processId());
    frame.peakKilobytes = field(line, "peak_rss_kb");
    frame.residentKilobytes = field(line, "rss_kb");
    endChild(child);
    return frame;
}

inline double residentKilobytesOf(qint64 pid)
{
    return BenchAppSetup::residentKilobytesIn(QStringLiteral("/proc/%1/status").arg(pid));
}

// Starts `program` until it reports the first frame of `screen`, then lets it
// finish what that screen builds and checks in the moments after (rows made
// between frames, work on its threads): its resident memory once it has held
// within 1 % for two seconds in a row, then ends it.
inline double settledResidentKilobytes(const QString &program, const QString &home, const QByteArray &screen)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environmentFor(home));
    child.start(program, {});
    awaitFrameLine(child, screen);
    double resident = residentKilobytesOf(child.processId());
    int steadySeconds = 0;
    for (int second = 0; second < 60 && steadySeconds < 2; ++second) {
        child.waitForFinished(1000);
        const double now = residentKilobytesOf(child.processId());
        steadySeconds = std::abs(now - resident) < resident * 0.01 ? steadySeconds + 1 : 0;
        resident = now;
    }
    endChild(child);
    return resident;
}

inline FirstFrame bareFrame(const QString &home)
{
    return firstFrame(programPath("BareQuickWindow"), {}, home);
}

} // namespace BenchProcess
