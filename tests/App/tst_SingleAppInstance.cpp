/*
 * Exercises the claim that decides whether a start is the first for its data folder or hands over
 * to one already running. Each case prepares the lock file in a temporary folder, calls claim()
 * and looks at the role, the error or the file left behind. The hand-over needs two sides at once:
 * the later claim blocks in its own thread while the first instance answers through this thread's
 * event loop. The last cases check that an activation request brings the window back.
 */
#include "App/SingleAppInstance.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The lock and the hand-over of one data folder, within this process; the
// program's own starts are in tst_SingleInstanceEndToEnd.
class tst_SingleAppInstance : public QObject
{
    Q_OBJECT

private:
    static QString lockFile(const QTemporaryDir &folder) { return folder.filePath(u"zorvath.lock"_s); }

    static bool isFirst(const std::expected<SingleAppInstance::Role, QString> &role)
    {
        return role && *role == SingleAppInstance::Role::First;
    }

    // Gives the number of a process that has just ended, or -1 if it could not be started. The
    // number is read before the wait because QProcess reports 0 once the process is over.
    static qint64 deadPid()
    {
        QProcess process;
        process.start(u"true"_s, {});
        if (!process.waitForStarted())
            return -1;
        const qint64 pid = process.processId();
        process.waitForFinished();
        return pid;
    }

    static void writeOldFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        // Without the flush, buffered bytes would be written on close and set the modification
        // time back to now.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

private Q_SLOTS:
    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        // This is QLockFile's own layout of process number, program name and host name. The host
        // has to be this machine's, since a process number from elsewhere cannot be checked here.
        QTest::newRow("holder died") << QByteArray::number(deadPid()) + "\nZorvath\n" + host + '\n';
        QTest::newRow("cut short by a crash") << QByteArray();
        QTest::newRow("not a lock") << QByteArray("\x01\x02garbage");
    }

    void staleLockIsTakenOver()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        writeOldFile(lockFile(folder), content);

        SingleAppInstance instance(folder.path());
        QVERIFY(isFirst(instance.claim(500ms)));
        QFile taken(lockFile(folder));
        QVERIFY(taken.open(QIODevice::ReadOnly));
        // The first line names the holder, so finding our own number shows the lock was taken and
        // not just the old file removed.
        QCOMPARE(taken.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
    }

    // A holder that runs keeps its lock however old the file, and one that
    // gives no answer is reported rather than joined.
    void liveSilentHolderIsReported()
    {
        QTemporaryDir folder;
        // The holder is this very process, so it counts as alive, but a bare QLockFile has nothing
        // listening for a hand-over.
        QLockFile holder(lockFile(folder));
        QVERIFY(holder.tryLock(0));
        QFile held(lockFile(folder));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QVERIFY(held.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));

        SingleAppInstance instance(folder.path());
        const auto role = instance.claim(300ms);
        QVERIFY(!role);
        QVERIFY2(role.error().contains(u"does not answer"_s), qPrintable(role.error()));
        QVERIFY(holder.isLocked());
        QVERIFY(QFile::exists(lockFile(folder)));
    }

    void laterClaimHandsOverToFirst()
    {
        QTemporaryDir folder;
        SingleAppInstance first(folder.path());
        QVERIFY(isFirst(first.claim()));
        QSignalSpy activations(&first, &SingleAppInstance::activationRequested);

        // Starts as an error, so a thread that never got to its claim cannot pass for a hand-over.
        std::expected<SingleAppInstance::Role, QString> secondRole = std::unexpected(u"not run"_s);
        std::unique_ptr<QThread> secondStart(QThread::create([&] {
            SingleAppInstance second(folder.path());
            secondRole = second.claim(10s);
        }));
        secondStart->start();
        // Waiting here runs the event loop the first instance needs to answer. A plain wait() on
        // the thread first would leave the later claim without a reply.
        QTRY_COMPARE(activations.count(), 1);
        QTRY_VERIFY(secondStart->isFinished());
        QVERIFY(secondStart->wait());
        QVERIFY(secondRole && *secondRole == SingleAppInstance::Role::HandedOver);
    }

    void foldersDoNotShareALock()
    {
        QTemporaryDir firstFolder;
        QTemporaryDir secondFolder;
        QVERIFY(SingleAppInstance::serverName(firstFolder.path()) != SingleAppInstance::serverName(secondFolder.path()));
        // Two spellings of one folder must give one name, or a later start could not find the
        // first.
        QCOMPARE(SingleAppInstance::serverName(firstFolder.path()),
                 SingleAppInstance::serverName(firstFolder.path() + u"/./"_s));
        SingleAppInstance first(firstFolder.path());
        SingleAppInstance second(secondFolder.path());
        QVERIFY(isFirst(first.claim(500ms)));
        QVERIFY(isFirst(second.claim(500ms)));
    }

    void requestShowsTheWindowAgain_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("hidden to the tray") << false;
        QTest::newRow("minimised") << true;
    }

    void requestShowsTheWindowAgain()
    {
        QFETCH(bool, minimised);
        QTemporaryDir folder;
        SingleAppInstance instance(folder.path());
        QWindow window;
        if (minimised)
            window.showMinimized();
        instance.showOnRequest(window);

        // Emitted by hand in place of a second start. The checks follow without a wait, so the
        // window must be shown within the emit itself.
        Q_EMIT instance.activationRequested();
        QVERIFY(window.isVisible());
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    }
};

QTEST_MAIN(tst_SingleAppInstance)
#include "tst_SingleAppInstance.moc"
