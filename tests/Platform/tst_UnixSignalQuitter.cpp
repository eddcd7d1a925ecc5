/*
 * Starts a child program, sends it a signal and checks that it exits normally with its last change
 * saved in a private file. The child gets a marker text as argument, and searching the home for
 * that marker before and after the signal shows when it was saved.
 */
#include "TestHome.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {
QStringList chatFilesContaining(const QString &folder, const QByteArray &text)
{
    // Only JSON files are searched. One that cannot be opened counts as not containing the text.
    QStringList found;
    QDirIterator files(folder, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found.append(file.fileName());
    }
    return found;
}

int unixMode(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}
}

class tst_UnixSignalQuitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSignalQuitsCleanlyAndTheLastChangeIsSaved_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalQuitsCleanlyAndTheLastChangeIsSaved()
    {
        QFETCH(int, signalNumber);
        TestHome home;
        const QString marker = QStringLiteral("last change before signal %1").arg(signalNumber);
        QProcess child;
        child.start(QStringLiteral(SIGNAL_QUIT_CHILD), {marker});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Output can arrive in pieces, so it is collected until the ready line is complete.
        // Signalling earlier could hit the child before it is prepared.
        while (!output.contains("ready\n") && child.waitForReadyRead(20'000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), child.readAllStandardError().constData());
        QCOMPARE(child.state(), QProcess::Running);
        // Shows that the change is still unsaved, so finding it later proves that quitting saved
        // it.
        QVERIFY(chatFilesContaining(home.path(), marker.toUtf8()).isEmpty());

        ::kill(pid_t(child.processId()), signalNumber);
        QVERIFY(child.waitForFinished(20'000));
        // A process killed by the signal itself would be reported as CrashExit.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList saved = chatFilesContaining(home.path(), marker.toUtf8());
        QVERIFY(!saved.isEmpty());
        for (const QString &file : saved)
            QCOMPARE(unixMode(file), 0600);
    }
};

QTEST_GUILESS_MAIN(tst_UnixSignalQuitter)
#include "tst_UnixSignalQuitter.moc"
