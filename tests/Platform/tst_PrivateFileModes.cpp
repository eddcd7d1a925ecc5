/*
 * Runs the app's own writers against a temporary home and checks the permission bits they leave on
 * disk. Tables pair a writer with the paths it touches, and the tests pick entries from them by
 * index. The writers take no path, so a TestHome has to exist before one is called. The mode
 * checks loosen the umask first, so that a writer relying on the process defaults gives itself
 * away. A further test puts a symbolic link where a store expects its file and checks that the
 * link's target stays as it was.
 */
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/DeviceAuthTokenStore.h"
#include "Core/Auth/DeviceIdentity.h"
#include "Core/Auth/FileSecretStore.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Collab/Commander/CommanderAgent.h"
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Features/Attachments/Services/ImageReviewBatchStore.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Chat/Composer/PastedImageStore.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/Transcripts/GatewayTranscriptRehydrate.h"
#include "Features/Workspace/ProjectRegistryStore.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PrivateFiles.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link at the path is measured itself and not what it points to. The
// mask keeps the nine permission bits and drops the file type. A path that cannot be examined
// gives -1, which equals no expected mode, so a file that was never written fails its check as
// well.
int unixMode(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Everything the app writes on a first run, each able to come first.
const QList<std::pair<const char *, std::function<void()>>> &firstRunWriters()
{
    // Built on the first call and kept, so the index chosen in the _data method still names the
    // same writer in the test body.
    static const QList<std::pair<const char *, std::function<void()>>> writers{
        {"device identity", [] { DeviceIdentityStore::loadOrCreate(); }},
        {"device token", [] { DeviceAuthTokenStore().saveToken(QStringLiteral("dev"), QStringLiteral("operator"), QStringLiteral("t"), {}); }},
        {"secret file", [] {
             // The default path resolves below the test home, where expectedModes looks for
             // .local/share/Zorvath/secrets.json.
             FileSecretStore(QLatin1String(AuthSecretStore::service), FileSecretStore::defaultPath())
                 .save(QStringLiteral("access_token"), QStringLiteral("at"));
         }},
        {"app state", [] { AppSettingsManager::updateAppState(QStringLiteral("custom"), std::nullopt); }},
        {"in-flight runs", [] { InFlightRunStore().write({}); }},
    };
    return writers;
}

// A settings file made private the way the app starts, then written by QSettings.
void writeSettings()
{
    // The preparation has to come before QSettings opens the path, because QSettings knows nothing
    // of the modes wanted here. On a false result the function ends early and QSettings never
    // touches the path.
    const QString path = HomeDirectory::filePath(QStringLiteral(".config/Quorvex/Zorvath.conf"));
    if (!PrivateFiles::prepareSettingsFile(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("billingSnapshot"), QStringLiteral("plan"));
    // Puts the value on disk now instead of leaving it to the destructor.
    settings.sync();
}

// Writes its trace the way each upgrade step does.
struct TracingCoordinator : OrvaneCoreUpgradeCoordinator
{
    using OrvaneCoreUpgradeCoordinator::OrvaneCoreUpgradeCoordinator;
    using OrvaneCoreUpgradeCoordinator::appendLog;
};

// TracingCoordinator makes appendLog callable from here, so a line reaches the log without an
// upgrade being run.
void appendUpgradeLog()
{
    // Both objects are declared ahead of the coordinator that receives their addresses, so they
    // are still alive while it writes.
    CommandExecutor executor;
    OrvaneService service(&executor);
    TracingCoordinator(&executor, &service).appendLog(QStringLiteral("step"));
}

// The 1 passed last shows up in the file name: both tables look for .orvane/uploads/paste_1.png.
// The result is dropped because the callers judge by what is on disk.
void pasteImage()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it gets a colour before it is written out.
    image.fill(Qt::red);
    (void)PastedImageStore::write(image, {}, PastedImageStore::folder(), 1);
}

// A fixed id lets privateStores work out the chat's file name before the chat has been saved.
const QUuid chatId = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));

void saveChat()
{
    ChatSession chat;
    chat.id = chatId;
    chat.agentId = QStringLiteral("main");
    ChatSessionStore store;
    store.saveSession(chat);
    // Saving may still be under way when saveSession returns. Without this wait a check could look
    // for the file before it is there.
    store.waitForPendingWrites();
}

// A batch of one image with two results, the second appended.
void reviewImages(const TestHome &home)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The source picture lies in a folder of its own, so its ordinary mode does not count when the
    // files below the store's root are checked.
    const QString source = home.filePath(QStringLiteral("Pictures/a.png"));
    QDir().mkpath(QFileInfo(source).path());
    image.save(source);
    const ImageReviewBatchStore store({ImageReviewBatchStore::defaultRootDirectory()});
    const auto batch = store.createBatch({QUrl::fromLocalFile(source)}, QDateTime::currentDateTimeUtc());
    // Both levels are tested because **batch below dereferences twice. After a failure no results
    // are appended, and the caller's minimum file count is what notices.
    if (!batch || !*batch)
        return;
    (void)store.appendChunkResult(**batch, 0, QStringLiteral("ok"), QStringLiteral("first"));
    (void)store.appendChunkResult(**batch, 1, QStringLiteral("ok"), QStringLiteral("second"));
}

// Each file below `folder`, at any depth.
QStringList filesBelow(const QString &folder)
{
    // QDirIterator skips dot files unless Hidden is given, and a hidden leftover has to be checked
    // like the rest. A folder that does not exist gives an empty list.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// Each file the app keeps for itself below the home, what writes it, and
// content it reads as its own (so the write is not refused for another reason).
struct PrivateStore
{
    // Used as the label of the test row. The path beside it is relative to the home.
    const char *name;
    QString path;
    std::function<void()> write;
    // An empty JSON object unless the entry says otherwise; the in-flight runs give an empty array
    // instead.
    QByteArray readable = "{}";
};

const QList<PrivateStore> &privateStores()
{
    // A path here must be exactly the one its writer uses. If the two drift apart, the link is
    // planted where nobody writes, the target stays untouched, and the row passes without having
    // tested the store.
    static const QList<PrivateStore> stores{
        {"app state", QStringLiteral(".orvane/quorvex-app-state.json"),
         [] { AppSettingsManager::updateAppState(QStringLiteral("custom"), std::nullopt); }},
        {"in-flight runs", QStringLiteral(".local/share/Zorvath/chat-sessions/in-flight-runs.json"),
         [] { InFlightRunStore().write({}); }, "[]"},
        {"chat session", QStringLiteral(".orvane/workspace/.sessions/") + ChatSessionDisk::sessionFileName(chatId), saveChat},
        {"budgets", QStringLiteral(".orvane/budgets.json"), [] { BudgetService().saveConfig(); }},
        {"project registry", QStringLiteral(".local/share/Quorvax/ProjectRegistry/projects.json"),
         [] { (void)ProjectRegistryStore().save({}); }},
        {"provider presets", QStringLiteral(".orvane/providers_preset.json"), [] { ProviderPresetManager(); }},
        {"core upgrade log", QStringLiteral(".orvane/core-upgrade.log"), appendUpgradeLog},
        {"pasted image", QStringLiteral(".orvane/uploads/paste_1.png"), pasteImage},
        {"settings", QStringLiteral(".config/Quorvex/Zorvath.conf"), writeSettings},
        {"secret file", QStringLiteral(".local/share/Zorvath/secrets.json"),
         [] {
             FileSecretStore(QLatin1String(AuthSecretStore::service), FileSecretStore::defaultPath())
                 .save(QStringLiteral("access_token"), QStringLiteral("at"));
         }},
        {"device identity", QStringLiteral(".orvane/identity/device.json"), [] { DeviceIdentityStore::loadOrCreate(); }},
    };
    return stores;
}

// Files and folders that a writer made, with the mode each must have.
struct ModeCase
{
    // Row label. The writer beside it receives the home so that it can lay out older files first,
    // and the modes are listed by path relative to that home.
    const char *name;
    std::function<void(const TestHome &)> write;
    QList<std::pair<const char *, int>> modes;
};

const QList<ModeCase> &modeCases()
{
    // Some rows start from nothing and some from files that already exist, since creating a file
    // privately and tightening an open one are separate things to get right. For the presets,
    // constructing the manager is enough to have the file written.
    static const QList<ModeCase> cases{
        {"provider presets", [](const TestHome &) { ProviderPresetManager(); },
         {{".orvane", 0700}, {".orvane/providers_preset.json", 0600}}},
        {"core upgrade log", [](const TestHome &) { appendUpgradeLog(); },
         {{".orvane", 0700}, {".orvane/core-upgrade.log", 0600}}},
        {"core upgrade log of an earlier version",
         [](const TestHome &home) {
             // The log is created first, opened up to 0644 and only then appended to, so the
             // expected 0600 can only come from the append tightening an existing file.
             home.writeFile(QStringLiteral(".orvane/core-upgrade.log"), "earlier\n");
             QFile::setPermissions(home.filePath(QStringLiteral(".orvane/core-upgrade.log")),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
             appendUpgradeLog();
         },
         {{".orvane/core-upgrade.log", 0600}}},
        {"rebuilt transcript",
         [](const TestHome &) {
             // The row lists every folder from .orvane down to sessions, because a chain of
             // folders made in one go can have the right mode at the end and the umask's mode
             // further up.
             GatewayTranscriptRehydrate::LocalTurn turn{QStringLiteral("user"), QStringLiteral("hello"), std::nullopt, std::nullopt};
             GatewayTranscriptRehydrate::ensurePriorTurnsPresent(HomeDirectory::orvaneDirectory(), QStringLiteral("agent:main:main"),
                                                                 {turn}, std::nullopt);
         },
         {{".orvane", 0700}, {".orvane/agents", 0700}, {".orvane/agents/main", 0700}, {".orvane/agents/main/sessions", 0700}}},
        {"settings", [](const TestHome &) { writeSettings(); },
         {{".config", 0700}, {".config/Quorvex", 0700}, {".config/Quorvex/Zorvath.conf", 0600}}},
        {"settings of an earlier version",
         [](const TestHome &home) {
             const QString file = home.writeFile(QStringLiteral(".config/Quorvex/Zorvath.conf"), "[General]\nkept=1\n");
             // These flags make 0644 for the file. The folder gets the execute bits on top, which
             // makes 0755, and both must be narrowed by the time writeSettings is done.
             const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
             QFile::setPermissions(file, open);
             QFile::setPermissions(QFileInfo(file).path(), open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
             writeSettings();
         },
         {{".config/Quorvex", 0700}, {".config/Quorvex/Zorvath.conf", 0600}}},
        {"commander persona",
         [](const TestHome &home) {
             // The registration works on a config that is already there, here an empty JSON
             // object. What the row checks is the folders and the IDENTITY.md that come with it.
             home.writeFile(QStringLiteral(".orvane/orvane.json"), "{}");
             CommanderAgent::registerInConfig(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")),
                                              HomeDirectory::orvaneDirectory());
         },
         {{".orvane/agents", 0700}, {".orvane/agents/commander/agent", 0700}, {".orvane/workspace-commander", 0700},
          {".orvane/workspace-commander/IDENTITY.md", 0600}}},
        {"edited persona file",
         [](const TestHome &home) {
             // The file exists with other content beforehand, so this covers replacing a file and
             // not just creating one.
             home.writeFile(QStringLiteral(".orvane/workspace/SOUL.md"), "before");
             (void)WorkspaceTextFile::write(HomeDirectory::orvaneFilePath(QStringLiteral("workspace")), QStringLiteral("SOUL.md"),
                                            QStringLiteral("after"));
         },
         {{".orvane/workspace/SOUL.md", 0600}}},
        {"pasted image", [](const TestHome &) { pasteImage(); },
         {{".orvane/uploads", 0700}, {".orvane/uploads/paste_1.png", 0600}}},
    };
    return cases;
}

// What the five firstRunWriters leave behind together, parent folders included, since whichever
// writer runs first has to create the shared ones. Folders need 0700 to be entered by their owner,
// files 0600. A path that none of the five writes would fail in every row.
const QList<std::pair<const char *, int>> expectedModes{
    {".orvane", 0700},
    {".orvane/identity", 0700},
    {".orvane/identity/device.json", 0600},
    {".orvane/identity/device-auth.json", 0600},
    {".orvane/quorvex-app-state.json", 0600},
    {".local", 0700},
    {".local/share", 0700},
    {".local/share/Zorvath", 0700},
    {".local/share/Zorvath/secrets.json", 0600},
    {".local/share/Zorvath/chat-sessions", 0700},
    {".local/share/Zorvath/chat-sessions/in-flight-runs.json", 0600},
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without that ending, which then runs once per row.
class tst_PrivateFileModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunInAnEmptyHomeIsPrivate_data()
    {
        QTest::addColumn<int>("first");
        for (int i = 0; i < firstRunWriters().size(); ++i)
            QTest::newRow(firstRunWriters().at(i).first) << i;
    }

    // All writers run in every row and only the starting point changes, so each of them gets a
    // turn at creating the folders the others share.
    void firstRunInAnEmptyHomeIsPrivate()
    {
        QFETCH(int, first);
        TestHome home;
        // Under 022 a plain create gives 0644 and a plain mkdir 0755, so a private mode must come
        // from the writer itself. The umask belongs to the whole process, and it is put back
        // before the checks because a failing QVERIFY2 returns at once.
        const mode_t previous = ::umask(022);
        const auto &writers = firstRunWriters();
        // Goes once round the list from the chosen start: with five writers and first at 3 the
        // order is 3, 4, 0, 1, 2.
        for (int i = 0; i < writers.size(); ++i)
            writers.at((first + i) % writers.size()).second();
        ::umask(previous);

        for (const auto &[path, mode] : expectedModes) {
            const int actual = unixMode(home.filePath(QString::fromLatin1(path)));
            // The base 8 in arg prints the modes as they are written in the table, 600 and not
            // 384.
            QVERIFY2(actual == mode, qPrintable(QStringLiteral("%1 is %2, not %3").arg(QLatin1String(path)).arg(actual, 0, 8).arg(mode, 0, 8)));
        }
    }

    void eachWriterKeepsItsFilesPrivate_data()
    {
        QTest::addColumn<int>("writer");
        for (int i = 0; i < modeCases().size(); ++i)
            QTest::newRow(modeCases().at(i).name) << i;
    }

    void eachWriterKeepsItsFilesPrivate()
    {
        QFETCH(int, writer);
        TestHome home;
        const ModeCase &modeCase = modeCases().at(writer);
        // The same loose umask as in the first-run test, set after the home is made and undone
        // before a check can return.
        const mode_t previous = ::umask(022);
        modeCase.write(home);
        ::umask(previous);
        for (const auto &[path, mode] : modeCase.modes) {
            const int actual = unixMode(home.filePath(QString::fromLatin1(path)));
            QVERIFY2(actual == mode, qPrintable(QStringLiteral("%1 is %2, not %3").arg(QLatin1String(path)).arg(actual, 0, 8).arg(mode, 0, 8)));
        }
    }

    void everyFileOfAnImageReviewBatchIsPrivate()
    {
        TestHome home;
        const mode_t previous = ::umask(022);
        reviewImages(home);
        ::umask(previous);
        const QStringList files = filesBelow(ImageReviewBatchStore::defaultRootDirectory());
        // Without a minimum, an empty folder would let the loop below pass with nothing checked.
        QVERIFY(files.size() >= 4); // batch.json, the manifest, the results, the image's copy
        for (const QString &file : files)
            QVERIFY2(unixMode(file) == 0600, qPrintable(QStringLiteral("%1 is %2").arg(file).arg(unixMode(file), 0, 8)));
    }

    void privateStoresAreNeverWrittenThroughALink_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("targetExists");
        for (int i = 0; i < privateStores().size(); ++i) {
            // Two rows per store, as a link fails differently in each: an existing target could be
            // overwritten or have its mode changed, a missing one could be created.
            QTest::addRow("%s, link to a file", privateStores().at(i).name) << i << true;
            QTest::addRow("%s, dangling link", privateStores().at(i).name) << i << false;
        }
    }

    void privateStoresAreNeverWrittenThroughALink()
    {
        QFETCH(int, store);
        QFETCH(bool, targetExists);
        const PrivateStore &planted = privateStores().at(store);
        TestHome home;
        // A folder outside the home, so whatever appears or changes in it came through the link.
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("planted"));
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(planted.readable);
            file.close();
            // Set explicitly to 0644, whatever the umask, so that a mode changed through the link
            // shows in the comparison further down.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        const QString link = home.filePath(planted.path);
        // No writer has run yet in this home, so the folders leading to the link have to be made
        // here.
        QVERIFY(QDir().mkpath(QFileInfo(link).path()));
        QVERIFY(QFile::link(target, link));

        // A store may refuse to write or may put its own file in place of the link. Both are
        // accepted, as only the target is examined.
        planted.write();

        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), planted.readable);
            QCOMPARE(unixMode(target), 0644);
        }
        // Also catches a stray neighbour, such as a temporary file made beside the resolved
        // target: the folder holds the one planted file or nothing.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), targetExists ? 1 : 0);
    }
};

// A core application is enough, as QImage can be filled and saved without a GUI. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_PrivateFileModes)
#include "tst_PrivateFileModes.moc"
