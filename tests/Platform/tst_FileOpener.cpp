/*
 * Checks how FileOpener decides between opening a path, showing it in the file manager and doing
 * nothing. Most tests pass it a RecordingLauncher, which stores the URLs it receives instead of
 * starting programs. The last test puts a real DesktopFileLauncher behind that recorder and
 * connects it to a private session bus, where FakeFileManager later takes the file manager's
 * place. The files live in one temporary folder shared by the whole test object, so each test uses
 * its own file names.
 */
#include "Platform/DesktopFileLauncher.h"
#include "Platform/FileOpener.h"

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records what would have been launched; showItems answers as told, or asks
// the desktop launcher it is given (over a test's own bus).
class RecordingLauncher : public FileLauncher
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    bool showItems(const QList<QUrl> &files) override
    {
        shown << files;
        // The request is recorded before it is answered, so a failed attempt is visible in shown
        // as well. A false answer is what makes FileOpener fall back to the folder.
        return bus ? bus->showItems(files) : fileManagerAnswers;
    }

    QList<QUrl> opened;
    QList<QUrl> shown;
    bool fileManagerAnswers = true;
    // Not owned: the launcher it points to has to outlive this object's calls. While it is null,
    // fileManagerAnswers decides the result.
    DesktopFileLauncher *bus = nullptr;
};

// Returns the full path, or an empty string when the file cannot be opened for writing, which
// callers can check.
QString writeFile(const QDir &dir, const QString &name, const QByteArray &content,
                  QFileDevice::Permissions extra = {})
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    file.close();
    // Sets the complete permission set after writing, so the run bit is present only when extra
    // asks for it, independent of the umask.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra);
    return file.fileName();
}

// A file manager on the test's own bus that records the items it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shownUris;
    // Starts with a value no caller sends, so an empty startup id that arrived can be told from a
    // call that never came.
    QString startupId = u"unset"_s;

public Q_SLOTS:
    // The slot's name and its two parameters form the D-Bus method, a string list followed by a
    // string. Changing either would stop the launcher's call from matching.
    void ShowItems(const QStringList &uris, const QString &startup)
    {
        shownUris = uris;
        startupId = startup;
    }
};

} // namespace

class tst_FileOpener : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QDir dir() const { return QDir(m_dir.path()); }

private Q_SLOTS:
    void opensShowsOrRevealsByWhatThePathIs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("runBit");
        QTest::addColumn<int>("action");

        const int open = int(FileOpener::Action::OpenFile);
        const int reveal = int(FileOpener::Action::Reveal);
        // These rows show that neither name nor content nor run bit decides alone. A script opens
        // as text without its run bit but is revealed with it, while desktop entries and AppImages
        // are revealed even without one.
        QTest::newRow("document") << u"report.pdf"_s << QByteArray("%PDF-1.4\n") << false << open;
        QTest::newRow("shell script without its run bit") << u"setup.sh"_s << QByteArray("#!/bin/sh\necho hi\n") << false << open;
        QTest::newRow("desktop entry") << u"launch.desktop"_s << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << false << reveal;
        QTest::newRow("desktop entry in capitals") << u"LAUNCH.DESKTOP"_s << QByteArray("[Desktop Entry]\n") << false << reveal;
        // There is no suffix to go by here, so the first line of the content has to give the
        // desktop entry away.
        QTest::newRow("desktop entry under another name") << u"notes"_s << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << false << reveal;
        // The literal is split because a hex escape takes as many hex digits as follow: in
        // "\x7fELF" the E would be read as part of the number.
        QTest::newRow("AppImage") << u"Tool-x86_64.AppImage"_s << QByteArray("\x7f" "ELF") << false << reveal;
        QTest::newRow("ELF program") << u"tool"_s << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << true << reveal;
        QTest::newRow("script with its run bit") << u"build.sh"_s << QByteArray("#!/bin/sh\necho hi\n") << true << reveal;
        // The run bit is enough on its own, even for harmless words under a .txt name.
        QTest::newRow("text file with a run bit") << u"notes.txt"_s << QByteArray("plain words\n") << true << reveal;
    }

    void opensShowsOrRevealsByWhatThePathIs()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, runBit);
        QFETCH(int, action);
        const QString path = writeFile(dir(), name, content, runBit ? QFileDevice::ExeOwner : QFileDevice::Permissions());
        QVERIFY(!path.isEmpty());

        QCOMPARE(int(FileOpener::actionFor(path)), action);
        auto launcher = std::make_shared<RecordingLauncher>();
        // The test keeps its own shared pointer to the launcher, so the records can still be read
        // after the temporary FileOpener is gone.
        QVERIFY(FileOpener(launcher).open(path));
        // Both lists are checked in each branch, so a file that was revealed and also opened would
        // fail.
        if (action == int(FileOpener::Action::Reveal)) {
            QCOMPARE(launcher->shown, QList<QUrl>{QUrl::fromLocalFile(path)});
            QVERIFY(launcher->opened.isEmpty());
        } else {
            QCOMPARE(launcher->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
            QVERIFY(launcher->shown.isEmpty());
        }
    }

    void aFolderOpensInTheFileManagerAndAMissingPathNowhere()
    {
        auto launcher = std::make_shared<RecordingLauncher>();
        const FileOpener opener(launcher);
        // The folder has an image's name on purpose: what the path is on disk comes before its
        // suffix. It goes through openUrl, not showItems.
        QVERIFY(dir().mkdir(u"shots.png"_s));
        QCOMPARE(FileOpener::actionFor(dir().filePath(u"shots.png"_s)), FileOpener::Action::OpenFolder);
        QVERIFY(opener.open(dir().filePath(u"shots.png"_s)));
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl::fromLocalFile(dir().filePath(u"shots.png"_s))});

        launcher->opened.clear();
        // The name ends in .desktop, which would mean Reveal for an existing file. Existence
        // therefore has to be tested before the name.
        const QString missing = dir().filePath(u"gone.desktop"_s);
        QCOMPARE(FileOpener::actionFor(missing), FileOpener::Action::Nothing);
        QVERIFY(!opener.open(missing));
        QVERIFY(!opener.reveal(missing));
        QVERIFY(!opener.open(QString()));
        QVERIFY(launcher->opened.isEmpty() && launcher->shown.isEmpty());
    }

    // Without a file manager on the bus, the file's folder opens instead.
    void revealFallsBackToTheFolderWhenNoFileManagerAnswers()
    {
        const QString path = writeFile(dir(), u"chart.png"_s, "png");
        auto launcher = std::make_shared<RecordingLauncher>();
        launcher->fileManagerAnswers = false;
        QVERIFY(FileOpener(launcher).reveal(path));
        QCOMPARE(launcher->shown, QList<QUrl>{QUrl::fromLocalFile(path)});
        // The fallback opens the parent folder, not the file itself, which would start the file's
        // own program instead of showing where it lies.
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});

        launcher->opened.clear();
        launcher->fileManagerAnswers = true;
        QVERIFY(FileOpener(launcher).reveal(path));
        QVERIFY(launcher->opened.isEmpty());
    }

    // The real ShowItems call over a bus of the test's own: a file manager
    // that is there gets the file's URI; one that is not makes the folder open.
    void showItemsCallsTheFileManagerOnTheBus()
    {
        if (PrivateSessionBus::daemonPath().isEmpty())
            QSKIP("dbus-daemon is missing");
        const PrivateSessionBus bus;
        const QString address = bus.address();
        QVERIFY(!address.isEmpty());
        {
            QDBusConnection connection = QDBusConnection::connectToBus(address, u"tst_FileOpener"_s);
            QVERIFY(connection.isConnected());
            const QString path = writeFile(dir(), u"name with space.md"_s, "# notes");
            DesktopFileLauncher desktop(connection);
            auto launcher = std::make_shared<RecordingLauncher>();
            launcher->bus = &desktop;

            // Nothing has registered the file manager's name on this bus yet, so the real call
            // fails and the folder opens.
            QVERIFY(FileOpener(launcher).reveal(path));
            QCOMPARE(launcher->opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});

            launcher->opened.clear();
            FakeFileManager fileManager;
            // The object is registered before the service name, so that a caller who finds the
            // name also finds something behind it.
            QVERIFY(connection.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager,
                                              QDBusConnection::ExportAllSlots));
            QVERIFY(connection.registerService(u"org.freedesktop.FileManager1"_s));
            QVERIFY(FileOpener(launcher).reveal(path));
            QVERIFY(launcher->opened.isEmpty());
            // The file manager receives encoded URIs, not paths: "name with space.md" has to
            // arrive as "name%20with%20space.md".
            QCOMPARE(fileManager.shownUris, QStringList{QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())});
            QVERIFY(fileManager.shownUris.constFirst().contains(u"%20"_s));
            QCOMPARE(fileManager.startupId, QString());
        }
        // The inner block ends first, so the launcher, the fake service and the local connection
        // handle are gone before the named connection is dropped.
        QDBusConnection::disconnectFromBus(u"tst_FileOpener"_s);
    }
};

QTEST_GUILESS_MAIN(tst_FileOpener)
#include "tst_FileOpener.moc"
