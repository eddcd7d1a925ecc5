/*
 * Finds the jobs of a test home through the JSON records in its launchctl state folder and ends
 * them by running the launchctl script under node. No list is kept in memory: each query reads the
 * folder again, so it shows what is on disk at that moment. The TestHome is held by reference and
 * must outlive this object, whose destructor still reads its path.
 */
#include "StandInLaunchJobs.h"

#include "StandInCli.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <unistd.h>

namespace {

// A missing folder gives an empty list and a file that cannot be opened is skipped, so callers
// need no check of their own.
QList<QJsonObject> records(const QString &folder)
{
    QList<QJsonObject> found;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found.append(QJsonDocument::fromJson(file.readAll()).object());
    }
    return found;
}

} // namespace

StandInLaunchJobs::StandInLaunchJobs(const TestHome &home)
    : m_home(home)
{
}

StandInLaunchJobs::~StandInLaunchJobs()
{
    bootOutAll();
}

QString StandInLaunchJobs::stateFolder() const
{
    return m_home.filePath(QStringLiteral(".local/state/launchctl-standin"));
}

QStringList StandInLaunchJobs::labels() const
{
    QStringList found;
    for (const QJsonObject &record : records(stateFolder()))
        found.append(record.value(QStringLiteral("label")).toString());
    return found;
}

QList<qint64> StandInLaunchJobs::processIds() const
{
    QList<qint64> found;
    for (const QJsonObject &record : records(stateFolder())) {
        for (const char *role : {"supervisor", "program"}) {
            // A missing role or pid reads as 0 through the chain of empty objects, and the check
            // below drops it.
            const qint64 pid = record.value(QLatin1String(role)).toObject().value(QStringLiteral("pid")).toInteger();
            if (pid > 0)
                found.append(pid);
        }
    }
    return found;
}

void StandInLaunchJobs::bootOutAll() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    // An inherited value must not reach the script, which is meant to work on the same home that
    // stateFolder() reads.
    environment.remove(QStringLiteral("LAUNCHCTL_STANDIN_STATE"));
    for (const QString &label : labels()) {
        QProcess bootout;
        bootout.setProcessEnvironment(environment);
        bootout.setProcessChannelMode(QProcess::MergedChannels);
        // The target has the form gui/uid/label, so label "a" for user 1000 becomes gui/1000/a.
        bootout.start(QStringLiteral("node"), {StandInCli::launchctlFolder() + QStringLiteral("/launchctl.mjs"), QStringLiteral("bootout"),
                                               QStringLiteral("gui/%1/%2").arg(::getuid()).arg(label)});
        // Returns once the job's program is gone (or after its own kill time).
        if (!bootout.waitForFinished(60'000))
            qWarning("launchctl bootout of %s did not end: %s", qPrintable(label), bootout.readAll().constData());
    }
}
