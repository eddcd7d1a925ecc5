/*
 * Sets the environment variables that decide where user folders lie, compares the answers of
 * HomeDirectory with them, and runs UserDataMigration on small trees of old and new folders. Tests
 * that change the environment first create a UserEnvironment, which restores it when they end,
 * even after a failed check. The merge tests pass both folders explicitly and need no environment
 * at all.
 */
#include "Platform/HomeDirectory.h"
#include "Platform/UserDataMigration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates missing parent folders first. Failure aborts the whole run through qFatal, since a
// QVERIFY in a helper would only leave the helper and let the test go on. Empty permissions leave
// the mode as the file was created.
void writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// The marker text keeps a missing file apart from an empty one and reads clearly in a failed
// comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Points HOME and the XDG folders at the test's folders with
// no home override, as the app runs; puts them back afterwards.
class UserEnvironment
{
public:
    // Has to run before the first qputenv, or the test's own values would be saved as the
    // originals. Clearing the override also removes one left by a test that stopped at a failed
    // check.
    UserEnvironment()
    {
        for (const char *name : names)
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        HomeDirectory::clearOverride();
    }
    ~UserEnvironment()
    {
        for (const auto &[name, value, wasSet] : std::as_const(m_saved)) {
            // qgetenv gives an empty array both for an unset variable and for one set to nothing,
            // so the stored flag decides whether to set or to remove it.
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    // String literals live as long as the program, so m_saved can keep the bare pointers.
    static constexpr const char *names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    QList<std::tuple<const char *, QByteArray, bool>> m_saved;
};

} // namespace

// The data and cache folders follow XDG_DATA_HOME and XDG_CACHE_HOME, downloads the desktop's download
// folder, and data an earlier version left below ~/.local/share moves over
// without a file lost or overwritten.
class tst_UserFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appFoldersFollowTheXdgFolders_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("xdgFolder");
        QTest::addColumn<bool>("homeOverridden");
        QTest::addColumn<QString>("expected");
        // Both variables go through the same four rows, eight in all. The text <home> stands for
        // the temporary folder, whose path is known only once the test body runs.
        for (const auto &[variable, fallback] : {std::pair{QByteArray("XDG_DATA_HOME"), u"<home>/.local/share/Zorvath"_s},
                                                 std::pair{QByteArray("XDG_CACHE_HOME"), u"<home>/.cache/Zorvath"_s}}) {
            const char *name = variable.constData();
            QTest::addRow("%s absolute", name) << variable << u"/data/user"_s << false << u"/data/user/Zorvath"_s;
            // The XDG rules require absolute paths, so a relative value counts as if the variable
            // were unset.
            QTest::addRow("%s relative, ignored", name) << variable << u"data/user"_s << false << fallback;
            // A null string tells the test body to remove the variable.
            QTest::addRow("%s unset", name) << variable << QString() << false << fallback;
            // With the home overridden even a valid absolute value must not lead out of it, so the
            // fallback is expected.
            QTest::addRow("%s, home a test points at", name) << variable << u"/data/user"_s << true << fallback;
        }
    }

    void appFoldersFollowTheXdgFolders()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, xdgFolder);
        QFETCH(bool, homeOverridden);
        QFETCH(QString, expected);
        const UserEnvironment environment;
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        // isNull and not isEmpty, because null is what the unset rows pass.
        if (xdgFolder.isNull())
            qunsetenv(variable.constData());
        else
            qputenv(variable.constData(), QFile::encodeName(xdgFolder));
        if (homeOverridden)
            HomeDirectory::setOverride(home.path());
        const QString folder = variable == "XDG_CACHE_HOME" ? HomeDirectory::appCacheDirectory()
                                                            : HomeDirectory::appDataDirectory();
        // Works on a copy, since replace changes the string in place. For the cache fallback,
        // <home>/.cache/Zorvath becomes the temporary home followed by /.cache/Zorvath.
        QCOMPARE(folder, QString(expected).replace(u"<home>"_s, home.path()));
        // Only the last part is compared. In the cache rows XDG_DATA_HOME keeps whatever value the
        // machine gave it, so the folder above can vary.
        QCOMPARE(QFileInfo(HomeDirectory::quorvaxDataDirectory()).fileName(), u"Quorvax"_s);
        HomeDirectory::clearOverride();
    }

    void downloadsGoToTheDesktopsDownloadFolder_data()
    {
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QString>("expected");
        // The entry starts with a literal $HOME that has to be expanded, and its accented letters
        // show that the file is decoded properly.
        QTest::newRow("named by the user's folder list") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n")
                                                         << u"Téléchargements"_s;
        QTest::newRow("no folder list") << QByteArray() << u"Downloads"_s;
    }

    void downloadsGoToTheDesktopsDownloadFolder()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, expected);
        const UserEnvironment environment;
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        // Points at the temporary home, so that a folder list belonging to the user who runs the
        // tests is not read.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
        if (!userDirs.isEmpty())
            writeFile(home.filePath(u".config/user-dirs.dirs"_s), userDirs);
        QCOMPARE(HomeDirectory::downloadDirectory(), home.filePath(expected));
        // A test's home keeps its own Downloads folder.
        HomeDirectory::setOverride(home.filePath(u"other"_s));
        // HOME and the folder list are still in place here, so the first row also shows that the
        // override takes precedence over the list.
        QCOMPARE(HomeDirectory::downloadDirectory(), home.filePath(u"other/Downloads"_s));
        HomeDirectory::clearOverride();
    }

    void aFolderNotThereYetIsMovedWhole()
    {
        QTemporaryDir root;
        const QString from = root.filePath(u"old/Zorvath"_s);
        // Not even the parent new/data exists, so the move has to create it.
        const QString to = root.filePath(u"new/data/Zorvath"_s);
        writeFile(from + u"/secrets.json"_s, "{\"k\":1}", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(from + u"/chat-sessions/index.json"_s, "[]");

        // The returned list names the files left behind; an empty one means that all were moved.
        QCOMPARE(UserDataMigration::mergeInto(from, to), QStringList());
        QVERIFY(!QFileInfo::exists(from));
        QCOMPARE(readFile(to + u"/secrets.json"_s), QByteArray("{\"k\":1}"));
        // The mask looks at the read bits of group and others alone. The file started as
        // owner-only, and moving it must not open it up.
        QCOMPARE(QFile::permissions(to + u"/secrets.json"_s) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(readFile(to + u"/chat-sessions/index.json"_s), QByteArray("[]"));
    }

    // The new folder exists already (a start made its empty folders): what
    // it lacks moves in, folder by folder; a file in both is never overwritten.
    void aFolderThereAlreadyTakesWhatItLacks()
    {
        QTemporaryDir root;
        const QString from = root.filePath(u"old"_s);
        const QString to = root.filePath(u"new"_s);
        writeFile(from + u"/chat-sessions/index.json"_s, "[old]");
        writeFile(from + u"/chat-sessions/ABC.json"_s, "{}");
        writeFile(from + u"/logs/weixin-login.log"_s, "line");
        writeFile(from + u"/secrets.json"_s, "old secrets");
        // The folder exists on both sides but is empty here, so index.json and ABC.json must still
        // move into it. The logs folder is absent and arrives with its file.
        QDir().mkpath(to + u"/chat-sessions"_s);
        writeFile(to + u"/secrets.json"_s, "new secrets");

        // A file present on both sides is reported by its old path.
        QCOMPARE(UserDataMigration::mergeInto(from, to), QStringList{from + u"/secrets.json"_s});
        QCOMPARE(readFile(to + u"/chat-sessions/index.json"_s), QByteArray("[old]"));
        QCOMPARE(readFile(to + u"/chat-sessions/ABC.json"_s), QByteArray("{}"));
        QCOMPARE(readFile(to + u"/logs/weixin-login.log"_s), QByteArray("line"));
        QCOMPARE(readFile(to + u"/secrets.json"_s), QByteArray("new secrets"));
        // The old copy stays too, so neither version of the content is lost.
        QCOMPARE(readFile(from + u"/secrets.json"_s), QByteArray("old secrets"));
        // A subfolder that has been emptied by the merge is removed, while the old root remains
        // because secrets.json is still in it.
        QVERIFY(!QFileInfo::exists(from + u"/chat-sessions"_s));
    }

    void startMovesTheLegacyFoldersToXdgDataHome()
    {
        const UserEnvironment environment;
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        // Lies inside the temporary home but away from .local/share, so old and new places differ.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"xdg-data"_s)));
        writeFile(home.filePath(u".local/share/Zorvath/chat-sessions/index.json"_s), "[]");
        writeFile(home.filePath(u".local/share/Quorvax/ProjectRegistry/projects.json"_s), "{\"projects\":[]}");

        UserDataMigration::moveLegacyFolders();
        // Checks the new location by itself first, because the reads that follow build their paths
        // from it.
        QCOMPARE(HomeDirectory::appDataDirectory(), home.filePath(u"xdg-data/Zorvath"_s));
        QCOMPARE(readFile(HomeDirectory::appDataDirectory() + u"/chat-sessions/index.json"_s), QByteArray("[]"));
        QCOMPARE(readFile(HomeDirectory::quorvaxDataDirectory() + u"/ProjectRegistry/projects.json"_s),
                 QByteArray("{\"projects\":[]}"));
        QVERIFY(!QFileInfo::exists(home.filePath(u".local/share/Zorvath"_s)));
        QVERIFY(!QFileInfo::exists(home.filePath(u".local/share/Quorvax"_s)));

        // With XDG_DATA_HOME at the old place nothing moves.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u".local/share"_s)));
        // Old and new place are now the same folder. Merging it into itself could lose the file,
        // so it has to come through unchanged.
        writeFile(home.filePath(u".local/share/Zorvath/secrets.json"_s), "{}");
        UserDataMigration::moveLegacyFolders();
        QCOMPARE(readFile(home.filePath(u".local/share/Zorvath/secrets.json"_s)), QByteArray("{}"));
    }
};

QTEST_GUILESS_MAIN(tst_UserFolders)
#include "tst_UserFolders.moc"
