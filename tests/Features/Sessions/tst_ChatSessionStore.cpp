/*
 * Runs ChatSessionStore against real files under a test home and checks what ends up on disk, in
 * the index and in the cache. A test usually seeds chat and index files by hand, opens the store,
 * saves, loads or deletes, then drains the writer and reads the result back, often through a
 * second store that has nothing cached yet. Seeding comes before opening so that the store's first
 * read finds the files, and draining comes before file checks because saves are written behind the
 * caller. Debounced saves run on a clock the test moves by hand, so their delays take no real time
 * except in the one test on the real timer.
 */
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "ManualDebounceClock.h"
#include "Platform/HomeDirectory.h"
#include "SessionFixtures.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <qplatformdefs.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SessionFixtures;
using namespace std::chrono_literals;

namespace {
// Relative to the home, like the other paths here, so it can be handed to TestHome as it stands or
// with "/" and a file name added.
const QString legacyFolder = QStringLiteral(".local/share/Zorvath/chat-sessions");

// Both the legacy folder and the agent folders use this name. Copies moved aside keep it as a
// prefix, which is why tests can find them with filter(fileName(id)).
QString fileName(const QUuid &id)
{
    return ChatSessionCoding::uuidText(id) + QStringLiteral(".json");
}

// Takes the folder name, not the agent id: chats of "main" lie in "workspace", those of "writer"
// in "workspace-writer". So workspaceFile("workspace-writer", id) gives
// .orvane/workspace-writer/.sessions/<uuid>.json.
QString workspaceFile(const QString &agentFolder, const QUuid &id)
{
    return QStringLiteral(".orvane/%1/.sessions/%2").arg(agentFolder, fileName(id));
}

// An index file is a JSON array of metadata objects. Building it here lets a test seed an index
// that disagrees with the chat files beside it, which saving through a store would not produce.
QByteArray indexBytes(const QList<ChatSessionMetadata> &entries)
{
    QJsonArray array;
    for (const auto &entry : entries)
        array.append(entry.toJson());
    return ChatSessionCoding::encode(array);
}

// Keeps the order of the entries, so comparing the result also checks the order; use idSet where
// the order does not matter.
QList<QUuid> ids(const QList<ChatSessionMetadata> &entries)
{
    QList<QUuid> result;
    for (const auto &entry : entries)
        result.append(entry.id);
    return result;
}

QSet<QUuid> idSet(const QList<ChatSessionMetadata> &entries)
{
    // The list needs a name because both iterators must come from the same container; two calls of
    // ids() would give iterators into two different lists.
    const QList<QUuid> list = ids(entries);
    return QSet<QUuid>(list.cbegin(), list.cend());
}

// Reads the index file itself rather than asking a store, so it shows what was written and not
// what a store would reconcile from it. Bytes that are not a JSON array give an empty list.
QList<QUuid> indexFileIds(const TestHome &home, const QString &relativePath)
{
    QList<QUuid> result;
    for (const QJsonValue &value : QJsonDocument::fromJson(home.readFile(relativePath)).array())
        result.append(ChatSessionMetadata::fromJson(value).value().id);
    return result;
}

// Writes around the store, so neither its cache nor its index learns of the file. Tests use it to
// seed a home and to change a chat behind an open store's back.
void writeSessionFile(const TestHome &home, const QString &relativePath, const ChatSession &session)
{
    home.writeFile(relativePath, ChatSessionCoding::encode(session.toJson()));
}

// Must be called after the last write to the file, since writing sets the modification time anew.
// A failed QVERIFY in here marks the test as failed but leaves only this helper, not the calling
// test.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone would
    // truncate it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Returns plain names sorted by name, without folders or dangling links. A folder that does not
// exist gives an empty list, so an isEmpty check passes whether or not the folder was made.
QStringList filesIn(const TestHome &home, const QString &relativeFolder)
{
    return QDir(home.filePath(relativeFolder)).entryList(QDir::Files, QDir::Name);
}

template<typename T>
T runTask(QCoro::Task<T> task)
{
    // Blocks by running a nested event loop until the task is done, so queued signals and other
    // pending work of the store can run during the call too.
    return QCoro::waitFor(std::move(task));
}
}

// QtTest runs the private slots one by one; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. A row's values must follow the order of the
// addColumn calls. Each test builds its own home and store, so nothing carries over between tests
// or rows.
class tst_ChatSessionStore : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared first so that it is destroyed last: the store writes its pending saves when it
        // goes and still needs the home then.
        TestHome home;
        // Owned by nobody until open() hands it to the store; from then on this is only a way to
        // reach it. Do not use it after the store has been reset.
        ManualDebounceClock *clock = new ManualDebounceClock;
        std::unique_ptr<ChatSessionStore> store;
        // Kept apart from construction so that a test can seed files first. Call it once per
        // fixture: a second call would wrap the same clock in a second unique_ptr and delete it
        // twice.
        void open() { store = std::make_unique<ChatSessionStore>(std::unique_ptr<SaveDebounceScheduler>(clock)); }
        // Saves reach the disk on the store's writer; tests look at files after it is done.
        void drain() { store->waitForPendingWrites(); }
    };

private slots:
    // Only the exact id "main" maps to the plain "workspace" folder; any other id in the table is
    // appended as it is, so "Main" gives "workspace-Main" and shares nothing with "main".
    void saveAndReloadRoundTrip_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QString>("folder");
        QTest::newRow("main agent") << "main" << "workspace";
        QTest::newRow("capital Main is another agent") << "Main" << "workspace-Main";
        QTest::newRow("other agent") << "writer" << "workspace-writer";
    }
    void saveAndReloadRoundTrip()
    {
        QFETCH(QString, agentId);
        QFETCH(QString, folder);
        Fixture f;
        f.open();
        ChatSession chat = session(agentId);
        chat.gatewaySessionId = QStringLiteral("gw");
        f.store->saveSession(chat);
        f.drain();

        QVERIFY(QFile::exists(f.home.filePath(workspaceFile(folder, chat.id))));
        QCOMPARE(indexFileIds(f.home, QStringLiteral(".orvane/%1/.sessions/index.json").arg(folder)), QList<QUuid>{chat.id});
        // A new chat goes to its agent's folder alone; the legacy folder gets no file, not even an
        // index.
        QVERIFY(filesIn(f.home, legacyFolder).isEmpty());

        // A second store starts with an empty cache, so what it returns must have come from the
        // files. Comparing with the first store would only show what that one still remembers.
        ChatSessionStore reopened;
        QCOMPARE(reopened.index(), QList<ChatSessionMetadata>{ChatSessionMetadata::from(chat)});
        QCOMPARE(reopened.loadSession(chat.id).value(), chat);
        QCOMPARE(reopened.gatewaySessionId(chat.id).value(), QStringLiteral("gw"));
    }

    // Both folders hold and list the same id under different titles. The merged index must show
    // the chat once, with the workspace title, and loading must pick the same copy.
    void workspaceCopyWinsOverLegacy()
    {
        Fixture f;
        ChatSession legacy = session("writer", "legacy title");
        ChatSession workspace = legacy;
        workspace.title = QStringLiteral("workspace title");
        f.home.writeFile(legacyFolder + "/index.json", indexBytes({ChatSessionMetadata::from(legacy)}));
        writeSessionFile(f.home, legacyFolder + "/" + fileName(legacy.id), legacy);
        f.home.writeFile(".orvane/workspace-writer/.sessions/index.json", indexBytes({ChatSessionMetadata::from(workspace)}));
        writeSessionFile(f.home, workspaceFile("workspace-writer", workspace.id), workspace);

        f.open();
        QCOMPARE(f.store->index().size(), 1);
        QCOMPARE(f.store->index().first().title, QStringLiteral("workspace title"));
        QCOMPARE(f.store->loadSession(legacy.id)->title, QStringLiteral("workspace title"));

        // The workspace index still lists the chat, but its file is gone, so loading has to fall
        // back to the legacy file. This needs a fresh store, as the first one has loaded the chat
        // already.
        QFile::remove(f.home.filePath(workspaceFile("workspace-writer", workspace.id)));
        ChatSessionStore reopened;
        QCOMPARE(reopened.loadSession(legacy.id)->title, QStringLiteral("legacy title"));
    }

    void savingLegacyChatMovesItToWorkspace()
    {
        Fixture f;
        ChatSession legacy = session("writer");
        // Listed in the legacy index only, so the test can tell that saving one legacy chat
        // neither drops the other from that index nor carries it into the writer's.
        ChatSession other = session("main");
        f.home.writeFile(legacyFolder + "/index.json",
                         indexBytes({ChatSessionMetadata::from(legacy), ChatSessionMetadata::from(other)}));
        writeSessionFile(f.home, legacyFolder + "/" + fileName(legacy.id), legacy);
        // Taken before the store opens, so that a rewrite during the first read would show up as
        // well as one caused by the save.
        const QByteArray legacyIndexBefore = f.home.readFile(legacyFolder + "/index.json");
        f.open();

        ChatSession renamed = f.store->loadSession(legacy.id).value();
        renamed.title = QStringLiteral("renamed");
        f.store->saveSession(renamed);
        f.drain();

        // Saving adds a workspace copy and leaves the legacy file and index as they were. The new
        // copy then wins on reading, which is how the renamed title comes back below.
        QVERIFY(QFile::exists(f.home.filePath(workspaceFile("workspace-writer", legacy.id))));
        QVERIFY(QFile::exists(f.home.filePath(legacyFolder + "/" + fileName(legacy.id))));
        QCOMPARE(f.home.readFile(legacyFolder + "/index.json"), legacyIndexBefore);
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json"), QList<QUuid>{legacy.id});
        QCOMPARE(ChatSessionStore().loadSession(legacy.id)->title, QStringLiteral("renamed"));
    }

    // A chat file the index does not list (the process died between writing
    // the two) is adopted, wherever it lies; a legacy one stays legacy.
    void unlistedChatFilesAreAdopted()
    {
        Fixture f;
        ChatSession inLegacy = session("main");
        ChatSession inWorkspace = session("main");
        writeSessionFile(f.home, legacyFolder + "/" + fileName(inLegacy.id), inLegacy);
        writeSessionFile(f.home, workspaceFile("workspace", inWorkspace.id), inWorkspace);
        f.open();
        // The legacy file without an index entry does not appear in the index, but it can still be
        // loaded by its id. The unlisted file in the agent's folder does both.
        QCOMPARE(f.store->index(), QList<ChatSessionMetadata>{ChatSessionMetadata::from(inWorkspace)});
        QCOMPARE(f.store->loadSession(inLegacy.id).value(), inLegacy);
        QCOMPARE(f.store->loadSession(inWorkspace.id).value(), inWorkspace);
    }

    // The first read tells, once, that an index file lists a chat, before it
    // lists the chat files; a chat only on disk or none at all tells nothing.
    void theFirstReadTellsWhenAnIndexListsAChat_data()
    {
        QTest::addColumn<QString>("indexPath");
        QTest::addColumn<bool>("chatFileOnly");
        QTest::addColumn<int>("told");
        QTest::newRow("an agent's index") << QStringLiteral(".orvane/workspace/.sessions/index.json") << false << 1;
        QTest::newRow("the legacy index") << legacyFolder + "/index.json" << false << 1;
        QTest::newRow("a chat file no index lists") << QString() << true << 0;
        QTest::newRow("no chats") << QString() << false << 0;
    }

    void theFirstReadTellsWhenAnIndexListsAChat()
    {
        QFETCH(QString, indexPath);
        QFETCH(bool, chatFileOnly);
        QFETCH(int, told);
        Fixture f;
        const ChatSession chat = session("main");
        // A second listed chat, so that a signal sent once per entry instead of once per read
        // would be counted as two.
        const ChatSession other = session("main");
        if (!indexPath.isEmpty())
            f.home.writeFile(indexPath, indexBytes({ChatSessionMetadata::from(chat), ChatSessionMetadata::from(other)}));
        if (chatFileOnly)
            writeSessionFile(f.home, workspaceFile("workspace", chat.id), chat);
        f.open();
        // The spies can only be attached once the store exists, so the test counts on neither
        // signal being sent from the constructor. QTRY_COMPARE then runs the event loop until the
        // first read is announced.
        QSignalSpy listed(f.store.get(), &ChatSessionStore::chatsListed);
        QSignalSpy announced(f.store.get(), &ChatSessionStore::indexChanged);
        // Told ahead of the read's announcement, which comes either way.
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(listed.count(), told);
        // Told only for the first read.
        f.store->loadIndex();
        // Delivers whatever the second loadIndex may have queued; without it a late extra signal
        // would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(listed.count(), told);
    }

    // Whether the start shows a chat with messages is known from the first
    // read: as soon as an index lists one, else from the whole read, chat
    // files beside the index included.
    void theFirstReadTellsWhetherAChatHasMessages_data()
    {
        // The first three columns say what is put on disk, the last the expected answer. In the
        // third row the index lists just an empty chat, so only the unlisted file beside it can
        // make the answer true.
        QTest::addColumn<bool>("listedWithMessages");
        QTest::addColumn<bool>("listedWithout");
        QTest::addColumn<bool>("unlistedFile");
        QTest::addColumn<bool>("holds");
        QTest::newRow("an index lists one") << true << true << false << true;
        QTest::newRow("only empty chats listed") << false << true << false << false;
        QTest::newRow("a chat file no index lists") << false << true << true << true;
        QTest::newRow("no chats") << false << false << false << false;
    }

    void theFirstReadTellsWhetherAChatHasMessages()
    {
        QFETCH(bool, listedWithMessages);
        QFETCH(bool, listedWithout);
        QFETCH(bool, unlistedFile);
        QFETCH(bool, holds);
        Fixture f;
        QList<ChatSessionMetadata> listed;
        if (listedWithMessages)
            listed.append(ChatSessionMetadata::from(session("main")));
        if (listedWithout) {
            ChatSessionMetadata empty = ChatSessionMetadata::from(session("main"));
            // Only the entry is altered. An index entry is judged by its messageCount, so zero
            // here makes the chat count as empty.
            empty.messageCount = 0;
            listed.append(empty);
        }
        if (!listed.isEmpty())
            f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes(listed));
        if (unlistedFile) {
            const ChatSession onlyOnDisk = session("main");
            writeSessionFile(f.home, workspaceFile("workspace", onlyOnDisk.id), onlyOnDisk);
        }
        f.open();
        QFuture<bool> told = f.store->firstReadHoldsChatWithMessages();
        QSignalSpy announced(f.store.get(), &ChatSessionStore::indexChanged);
        QTRY_COMPARE(announced.count(), 1);
        // Not waited for on purpose: the answer must be there by the time the read is announced,
        // so whoever reacts to indexChanged can use it without blocking.
        QVERIFY(told.isFinished());
        QCOMPARE(told.result(), holds);
    }

    // Only files written since their index are opened: a newer file refreshes
    // its entry, an older one is taken as listed.
    void indexIsReconciledWithNewerChatFiles()
    {
        Fixture f;
        // The index is dated 60 seconds back. The files of stale and unlisted, written now, are
        // newer and get opened; the file of current is dated 65 seconds back and is not.
        const QDateTime indexWritten = QDateTime::currentDateTimeUtc().addSecs(-60);
        ChatSession stale = session("writer", "before");
        ChatSession current = session("writer", "listed title");
        const ChatSession unlisted = session("writer", "only a file");
        f.home.writeFile(".orvane/workspace-writer/.sessions/index.json",
                         indexBytes({ChatSessionMetadata::from(stale), ChatSessionMetadata::from(current)}));
        setModified(f.home.filePath(".orvane/workspace-writer/.sessions/index.json"), indexWritten);
        stale.title = QStringLiteral("after");
        stale.messages.append(reply(QStringLiteral("saved just before the crash")));
        writeSessionFile(f.home, workspaceFile("workspace-writer", stale.id), stale);
        // The file now disagrees with its index entry. Seeing "listed title" later shows that the
        // older file was not read; "not opened" would show that it was.
        current.title = QStringLiteral("not opened");
        writeSessionFile(f.home, workspaceFile("workspace-writer", current.id), current);
        setModified(f.home.filePath(workspaceFile("workspace-writer", current.id)), indexWritten.addSecs(-5));
        writeSessionFile(f.home, workspaceFile("workspace-writer", unlisted.id), unlisted);

        f.open();
        QHash<QUuid, ChatSessionMetadata> listed;
        for (const auto &entry : f.store->index())
            listed.insert(entry.id, entry);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.value(stale.id), ChatSessionMetadata::from(stale));
        QCOMPARE(listed.value(current.id).title, QStringLiteral("listed title"));
        QCOMPARE(listed.value(unlisted.id), ChatSessionMetadata::from(unlisted));

        // The next save of the agent writes the reconciled index.
        f.store->saveSession(session("writer"));
        f.drain();
        // Three reconciled chats and the one just saved make four. Had the save written only the
        // entries the old index file held plus its own, there would be three.
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json").size(), 4);
    }

    // Chat files are found as a folder listing shows "*.json" files: a link
    // to a chat file counts, a folder or a dangling link does not.
    void chatFilesAreFoundAsAFolderListingShowsThem()
    {
        Fixture f;
        const ChatSession linked = session("main", "linked");
        writeSessionFile(f.home, "elsewhere/" + fileName(linked.id), linked);
        // A folder that bears the name of a chat file. Matching by name alone would take it for a
        // chat.
        QVERIFY(QDir().mkpath(f.home.filePath(workspaceFile("workspace", QUuid::createUuid()))));
        QVERIFY(QFile::link(f.home.filePath("elsewhere/" + fileName(linked.id)),
                            f.home.filePath(workspaceFile("workspace", linked.id))));
        // The link's target does not exist, so this name is found in the folder but leads to no
        // file. Only the link to a real chat file may end up in the index.
        QVERIFY(QFile::link(f.home.filePath("nowhere.json"), f.home.filePath(workspaceFile("workspace", QUuid::createUuid()))));
        f.open();
        QCOMPARE(f.store->index(), QList<ChatSessionMetadata>{ChatSessionMetadata::from(linked)});
    }

    // However many chat files a folder holds, each is reconciled: unlisted
    // ones adopted, listed ones newer than the index refreshed, the rest
    // taken as listed, and a name whose file is gone by its stat left out.
    void everyChatFileOfAFolderIsReconciled_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("a few") << 60;
        QTest::newRow("five hundred") << 500;
        QTest::newRow("over a thousand") << 1234;
    }

    void everyChatFileOfAFolderIsReconciled()
    {
        QFETCH(int, files);
        Fixture f;
        const QString folder = QStringLiteral(".orvane/workspace-writer/.sessions");
        // The index is dated a minute ahead so that files written now count as older without
        // setting the time of each. Only the files meant to be opened get a time of their own,
        // five seconds later than the index.
        const QDateTime indexWritten = QDateTime::currentDateTimeUtc().addSecs(60);
        QList<ChatSessionMetadata> listed;
        QList<ChatSession> unlisted;
        QList<ChatSession> refreshed;
        for (int i = 0; i < files; ++i) {
            ChatSession chat = session("writer", QStringLiteral("listed %1").arg(i));
            const QString path = workspaceFile("workspace-writer", chat.id);
            // Of 30 files in a row, one is unlisted, one is newer than its entry, one is a
            // dangling link and 27 are older than the index. With 60 files that makes 2, 2, 2 and
            // 54.
            switch (i % 30) {
            case 0:
                writeSessionFile(f.home, path, chat);
                setModified(f.home.filePath(path), indexWritten.addSecs(5));
                unlisted.append(chat);
                break;
            case 10:
                // The entry is taken before the title changes, so the index holds the old title
                // and the newer file the new one. The refreshed entry must match the file.
                listed.append(ChatSessionMetadata::from(chat));
                chat.title = QStringLiteral("saved just before the crash");
                writeSessionFile(f.home, path, chat);
                setModified(f.home.filePath(path), indexWritten.addSecs(5));
                refreshed.append(chat);
                break;
            case 20:
                // Left out of the listed entries too, so the name must vanish altogether.
                QVERIFY(QFile::link(f.home.filePath("gone.json"), f.home.filePath(path)));
                break;
            default:
                // Never opened: its bytes would not decode.
                f.home.writeFile(path, "{");
                listed.append(ChatSessionMetadata::from(chat));
            }
        }
        f.home.writeFile(folder + "/index.json", indexBytes(listed));
        setModified(f.home.filePath(folder + "/index.json"), indexWritten);

        f.open();
        QHash<QUuid, ChatSessionMetadata> found;
        for (const auto &entry : f.store->index())
            found.insert(entry.id, entry);
        // With 60 files the index lists 54 + 2 = 56 chats and 2 more are adopted, which gives 58:
        // every file but the 2 dangling links.
        QCOMPARE(found.size(), listed.size() + unlisted.size());
        for (const ChatSession &chat : std::as_const(unlisted))
            QCOMPARE(found.value(chat.id), ChatSessionMetadata::from(chat));
        for (const ChatSession &chat : std::as_const(refreshed))
            QCOMPARE(found.value(chat.id), ChatSessionMetadata::from(chat));
        // Trying to decode one of the "{" files would have moved it aside, so no such name means
        // that the older files were left unread.
        QVERIFY(filesIn(f.home, folder).filter(".corrupt-").isEmpty());
    }

    // A folder that cannot be listed hides no other agent's chats.
    void anUnlistableFolderHidesNothingElse_data()
    {
        QTest::addColumn<bool>("aFile");
        QTest::newRow("a file where the folder goes") << true;
        QTest::newRow("a folder without read permission") << false;
    }

    void anUnlistableFolderHidesNothingElse()
    {
        QFETCH(bool, aFile);
        // Root ignores the missing read permission, so the folder could be listed after all and
        // the case would test nothing.
        if (!aFile && ::geteuid() == 0)
            QSKIP("root lists any folder");
        Fixture f;
        const ChatSession mainChat = session("main");
        writeSessionFile(f.home, workspaceFile("workspace", mainChat.id), mainChat);
        const ChatSession writerChat = session("writer");
        const QString folder = f.home.filePath(".orvane/workspace-writer/.sessions");
        // With a file in the folder's place the writer has no chats, so only the main chat is
        // expected. The other case adds the writer's chat, because its index can still be read.
        QList<ChatSessionMetadata> expected{ChatSessionMetadata::from(mainChat)};
        if (aFile) {
            f.home.writeFile(".orvane/workspace-writer/.sessions", "{}");
        } else {
            f.home.writeFile(".orvane/workspace-writer/.sessions/index.json",
                             indexBytes({ChatSessionMetadata::from(writerChat)}));
            writeSessionFile(f.home, workspaceFile("workspace-writer", writerChat.id), writerChat);
            // Write and search permission without read: the folder cannot be listed, but a file in
            // it can be opened by its known name. That is why the entry in index.json still
            // counts.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            expected.append(ChatSessionMetadata::from(writerChat));
        }
        f.open();
        const QList<ChatSessionMetadata> index = f.store->index();
        // Read permission is given back before the comparison, because a failing QCOMPARE leaves
        // the function at once and the folder would stay unlistable. The index was copied out
        // before this.
        if (!aFile)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(idSet(index), idSet(expected));
    }

    void corruptUnlistedChatFileIsMovedAsideNotLost()
    {
        Fixture f;
        const QUuid id = QUuid::createUuid();
        // The JSON breaks off inside the messages array, as after a write that was cut short, so
        // no chat can be decoded from it.
        const QByteArray damaged = "{\"id\": \"" + ChatSessionCoding::uuidText(id).toUtf8() + "\", \"messages\": [";
        f.home.writeFile(workspaceFile("workspace", id), damaged);
        f.open();
        QVERIFY(f.store->index().isEmpty());
        const QStringList files = filesIn(f.home, ".orvane/workspace/.sessions");
        // The filter matches the original name and any name that starts with it. Exactly one hit
        // means the file was renamed, not copied, and the bytes compared below are those of that
        // one file.
        QCOMPARE(files.filter(fileName(id)).size(), 1);
        QVERIFY(files.filter(fileName(id)).first().startsWith(fileName(id) + ".corrupt-"));
        QCOMPARE(f.home.readFile(".orvane/workspace/.sessions/" + files.filter(fileName(id)).first()), damaged);
    }

    // Thirteen chats go through a cache of twelve. Loading 0 to 11 fills it, loading 0 again makes
    // 1 the least recently used, and loading 12 then pushes out 1 while 0 stays.
    void cacheKeepsTwelveMostRecentlyUsed()
    {
        Fixture f;
        f.open();
        QList<ChatSession> chats;
        for (int i = 0; i < 13; ++i) {
            chats.append(session("main", QStringLiteral("chat %1").arg(i)));
            writeSessionFile(f.home, legacyFolder + "/" + fileName(chats.last().id), chats.last());
        }
        for (int i = 0; i < 12; ++i)
            QVERIFY(f.store->loadSession(chats[i].id));
        QVERIFY(f.store->loadSession(chats[0].id)); // a use: chat 1 is now the oldest
        QVERIFY(f.store->loadSession(chats[12].id));
        QVERIFY(f.store->cachedSession(chats[0].id));
        QVERIFY(!f.store->cachedSession(chats[1].id));

        // Evicted means the next load reads the disk again.
        ChatSession changedOnDisk = chats[1];
        // The title tells where the chat came from: a copy still cached would say "chat 1", a
        // fresh read says "changed on disk".
        changedOnDisk.title = QStringLiteral("changed on disk");
        writeSessionFile(f.home, legacyFolder + "/" + fileName(chats[1].id), changedOnDisk);
        QCOMPARE(f.store->loadSession(chats[1].id)->title, QStringLiteral("changed on disk"));
    }

    // The delay is in seconds and starts again with each save. The first save would be due at 500
    // ms; the second, made at 200 ms, moves that to 700 ms. The clock then stands at 699 ms with
    // nothing written, and one more millisecond writes the second copy.
    void debouncedSavesWriteOnlyTheLastCopy()
    {
        Fixture f;
        f.open();
        ChatSession chat = session("main", "first");
        f.store->saveSessionDebounced(chat, 0.5);
        f.clock->advance(200ms);
        chat.title = QStringLiteral("second");
        f.store->saveSessionDebounced(chat, 0.5);
        f.clock->advance(499ms);
        // Drained even though no file is expected: a write that had wrongly been queued would
        // otherwise reach the disk only after the check.
        f.drain();
        QVERIFY(!QFile::exists(f.home.filePath(workspaceFile("workspace", chat.id))));
        f.clock->advance(1ms);
        f.drain();
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->title, QStringLiteral("second"));
        QCOMPARE(f.clock->live(), 0);
    }

    // Uses the default constructor and thus the store's own timer instead of the manual clock, so
    // the event loop has to run for the save to come due.
    void debouncedSaveOnTheRealTimer()
    {
        TestHome home;
        auto store = std::make_unique<ChatSessionStore>();
        const ChatSession chat = session("main");
        store->saveSessionDebounced(chat, 0.01);
        // A debounced chat enters the index when its save comes due, not when the save is asked
        // for. The timer cannot fire before this check because no event loop has run since.
        QVERIFY(store->index().isEmpty());
        QTRY_COMPARE(store->index().size(), 1);
        // A pending save is written when its store goes.
        store->saveSessionDebounced(session("main"), 10);
        // The ten-second delay is not waited out: the second chat can only reach the disk because
        // destroying the store writes it.
        store.reset();
        QCOMPARE(ChatSessionStore().index().size(), 2);
    }

    // Quitting within the delay keeps the last copy, such as a just-finished reply.
    void pendingSavesAreWrittenWhenTheStoreGoes()
    {
        Fixture f;
        f.open();
        ChatSession chat = session("main");
        chat.messages.last() = chat.messages.last().withTaskStatus(ChatMessage::TaskStatus::loading);
        // The copy with the reply still loading is replaced by the finished one below before
        // either comes due, so only the finished one may be written.
        f.store->saveSessionDebounced(chat, 0.5);
        chat.messages.last() = chat.messages.last().withTaskStatus(ChatMessage::TaskStatus::completed, "finished");
        f.store->saveSessionDebounced(chat, 0.5);
        const ChatSession flushed = session("writer");
        f.store->saveSessionDebounced(flushed, 0.5);
        // Flushing without a chat gives up the pending save, so the writer's chat must be missing
        // from the reopened index although the store writes its other pending save on the way out.
        f.store->flush(flushed.id, std::nullopt);

        f.store.reset();
        ChatSessionStore reopened;
        QCOMPARE(ids(reopened.index()), QList<QUuid>{chat.id});
        QCOMPARE(reopened.loadSession(chat.id).value(), chat);
    }

    // The clock goes a full second on, twice the delay, so a save that was merely postponed would
    // have come due and left both a file and an index entry.
    void flushWithoutChatDropsPendingSave()
    {
        Fixture f;
        f.open();
        const ChatSession chat = session("main");
        f.store->saveSessionDebounced(chat, 0.5);
        f.store->flush(chat.id, std::nullopt);
        f.clock->advance(1s);
        f.drain();
        QVERIFY(!QFile::exists(f.home.filePath(workspaceFile("workspace", chat.id))));
        QVERIFY(f.store->index().isEmpty());
    }

    // A rename, pin or finished reply saved directly must not be undone when
    // an older debounced copy comes due; newer messages in that copy survive.
    void directSaveIsNotUndoneByPendingDebouncedSave()
    {
        Fixture f;
        f.open();
        ChatSession chat = session("main", "original");
        f.store->saveSession(chat);

        // The pending copy has one message more than the saved chat but still the original title
        // and no pin. The rename below must therefore keep this copy's messages and nothing else
        // of it.
        ChatSession streaming = chat;
        streaming.messages.append(reply(QStringLiteral("partial")).withTaskStatus(ChatMessage::TaskStatus::loading));
        f.store->saveSessionDebounced(streaming, 0.5);

        ChatSession renamed = f.store->loadSession(chat.id).value();
        renamed.title = QStringLiteral("renamed");
        renamed.isPinned = true;
        f.store->saveSession(renamed);
        f.clock->advance(1s);
        f.drain();

        const ChatSession onDisk = ChatSessionStore().loadSession(chat.id).value();
        QCOMPARE(onDisk.title, QStringLiteral("renamed"));
        QVERIFY(onDisk.isPinned);
        QCOMPARE(onDisk.messages, streaming.messages);

        // A direct save that changed the conversation wins over the pending one.
        f.store->saveSessionDebounced(streaming, 0.5);
        // Unlike the rename, which touched only the title and the pin, this save changes the last
        // message. The conversation saved directly is then the newer one, and the pending copy's
        // "partial" must not return.
        ChatSession finished = onDisk;
        finished.messages.last() = finished.messages.last().withTaskStatus(ChatMessage::TaskStatus::completed, "done");
        f.store->saveSession(finished);
        f.clock->advance(1s);
        f.drain();
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->messages.last().content, QStringLiteral("done"));
    }

    // Blanks around the id are cut off first. Up to 128 characters are accepted; a longer id is
    // dropped whole rather than shortened, and a blank one is ignored. An empty second column
    // stands for no id recorded.
    void gatewaySessionIdRecording_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("trimmed") << "  gw-1 \n" << "gw-1";
        QTest::newRow("128 characters") << QString(128, 'x') << QString(128, 'x');
        QTest::newRow("129 characters") << QString(129, 'x') << QString();
        QTest::newRow("blank") << "   " << QString();
    }
    void gatewaySessionIdRecording()
    {
        QFETCH(QString, value);
        QFETCH(QString, recorded);
        Fixture f;
        f.open();
        ChatSession chat = session("main");
        const ChatSession otherAgents = session("writer");
        f.store->saveSession(chat);
        // Belongs to another agent, so that an index written with the chats of both agents would
        // be noticed in the last check.
        f.store->saveSession(otherAgents);
        f.drain();
        // The id is no part of the index: lists have nothing to redo.
        QSignalSpy indexChanges(f.store.get(), &ChatSessionStore::indexChanged);
        f.store->recordGatewaySessionId(value, chat.id);
        f.drain();
        QCOMPARE(indexChanges.count(), 0);
        // A chat without an id reads as an empty string here, which matches the rows where nothing
        // may be recorded.
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->gatewaySessionId.value_or(QString()), recorded);
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace/.sessions/index.json"), QList<QUuid>{chat.id});
    }

    // A chat opened from its file and changed only around its messages is
    // written from the file's own bytes: the result must be exactly the file
    // the store writes for the changed chat, conversation included. A file
    // the store would not have written falls back to a full write.
    void changesAroundTheMessagesKeepTheConversation_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("foreignFile");
        QTest::newRow("gateway session id recorded") << "gateway" << false;
        QTest::newRow("renamed") << "rename" << false;
        QTest::newRow("pinned and bound to a project") << "pin" << false;
        QTest::newRow("gateway session id replaced") << "replace" << false;
        QTest::newRow("file with a key the store does not write") << "gateway" << true;
    }
    void changesAroundTheMessagesKeepTheConversation()
    {
        QFETCH(QString, change);
        QFETCH(bool, foreignFile);
        Fixture f;
        ChatSession chat = session("main");
        chat.gatewaySessionId = change == QLatin1String("replace") ? std::optional<QString>(QStringLiteral("gw-old"))
                                                                   : std::nullopt;
        // The text holds quotes, slashes and what looks like a messages key. Code that looks for
        // the end or the start of the conversation in the raw bytes must not be misled by them.
        chat.messages.append(reply(QStringLiteral("see https://example.org/a/b \"quoted\" \"messages\":[]")));
        QJsonObject stored = chat.toJson();
        // An extra key, so the file differs from what the store would write. The expected bytes
        // below do not contain it, which means the full write leaves it out.
        if (foreignFile)
            stored.insert(QStringLiteral("comment"), QStringLiteral("written elsewhere"));
        f.home.writeFile(workspaceFile(QStringLiteral("workspace"), chat.id), ChatSessionCoding::encode(stored));
        f.home.writeFile(QStringLiteral(".orvane/workspace/.sessions/index.json"),
                         indexBytes({ChatSessionMetadata::from(chat)}));
        f.open();

        ChatSession changed = f.store->loadSession(chat.id).value();
        if (change == QLatin1String("gateway") || change == QLatin1String("replace")) {
            // The id is recorded by its own call, without handing over a chat, while the other
            // changes go through saveSession. The local copy is changed alike so that it can serve
            // as the expected result.
            f.store->recordGatewaySessionId(QStringLiteral("gw-new"), chat.id);
            changed.gatewaySessionId = QStringLiteral("gw-new");
        } else {
            if (change == QLatin1String("rename"))
                changed.title = QStringLiteral("Renamed");
            if (change == QLatin1String("pin")) {
                changed.isPinned = true;
                changed.projectId = QStringLiteral("p1");
                changed.projectRoot = QStringLiteral("/work/p1");
            }
            f.store->saveSession(changed);
        }
        f.drain();
        // Compares bytes, not decoded chats, so a different key order, spacing or escaping would
        // fail even if the chat reads the same.
        QCOMPARE(f.home.readFile(workspaceFile(QStringLiteral("workspace"), chat.id)),
                 ChatSessionCoding::encode(changed.toJson()));
        QCOMPARE(ChatSessionStore().loadSession(chat.id).value(), changed);
    }

    // Saving a chat exactly as its file holds it writes nothing; a real
    // change, or a file gone missing, is written.
    void savingAnUnchangedChatWritesNothing()
    {
        Fixture f;
        const ChatSession chat = session("main");
        const QString path = workspaceFile(QStringLiteral("workspace"), chat.id);
        writeSessionFile(f.home, path, chat);
        f.home.writeFile(QStringLiteral(".orvane/workspace/.sessions/index.json"),
                         indexBytes({ChatSessionMetadata::from(chat)}));
        f.open();
        // Loading also tells the store what the file holds; the later saves are judged against
        // that and not against the file's present content.
        ChatSession loaded = f.store->loadSession(chat.id).value();
        // Changed behind the store's back: a write of the unchanged chat would undo this.
        ChatSession elsewhere = chat;
        elsewhere.title = QStringLiteral("Changed elsewhere");
        writeSessionFile(f.home, path, elsewhere);

        f.store->saveSession(loaded);
        // Flushing with a chat saves it at once, and it too must see that nothing has changed
        // since the load.
        f.store->flush(chat.id, loaded);
        f.drain();
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->title, QStringLiteral("Changed elsewhere"));

        // A real change writes the whole chat, so the title set behind the store's back is
        // replaced as well; the comparison covers the entire chat.
        loaded.messages.append(user(QStringLiteral("more")));
        f.store->saveSession(loaded);
        f.drain();
        QCOMPARE(ChatSessionStore().loadSession(chat.id).value(), loaded);

        // A file removed behind the store's back is written again.
        QVERIFY(QFile::remove(f.home.filePath(path)));
        // The chat equals the last copy saved, so comparing content alone would skip this write.
        // The store has to notice that the file is missing.
        f.store->saveSession(loaded);
        f.drain();
        QCOMPARE(ChatSessionStore().loadSession(chat.id).value(), loaded);
    }

    // An id may arrive before its chat has ever been saved. The store keeps it and hands it out,
    // but makes no chat of it: the index stays empty until the first save, which then writes the
    // id although the saved copy does not carry it.
    void recordedIdIsWrittenByTheChatsFirstSave()
    {
        Fixture f;
        f.open();
        const ChatSession chat = session("main");
        f.store->recordGatewaySessionId(QStringLiteral("gw-early"), chat.id);
        QCOMPARE(f.store->gatewaySessionId(chat.id).value(), QStringLiteral("gw-early"));
        QVERIFY(f.store->index().isEmpty());
        f.store->saveSession(chat);
        f.drain();
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->gatewaySessionId.value(), QStringLiteral("gw-early"));
    }

    void deletingRemovesBothCopiesAndRewritesLegacyIndex()
    {
        Fixture f;
        ChatSession doomed = session("writer");
        ChatSession survivor = session("main");
        f.home.writeFile(legacyFolder + "/index.json",
                         indexBytes({ChatSessionMetadata::from(doomed), ChatSessionMetadata::from(survivor)}));
        writeSessionFile(f.home, legacyFolder + "/" + fileName(doomed.id), doomed);
        f.open();
        // Now the chat has a file in both folders, the legacy one seeded above and the workspace
        // one from this save. Deleting has to remove both, or the remaining copy would be found
        // again by the next store.
        f.store->saveSession(doomed);
        // Left pending on purpose: if deleting did not cancel it, moving the clock on by a second
        // would write the chat back.
        f.store->saveSessionDebounced(doomed, 0.5);

        f.store->deleteSession(doomed.id);
        f.clock->advance(1s);
        f.drain();
        QVERIFY(!QFile::exists(f.home.filePath(workspaceFile("workspace-writer", doomed.id))));
        QVERIFY(!QFile::exists(f.home.filePath(legacyFolder + "/" + fileName(doomed.id))));
        // The survivor has no chat file, only its entry, so the legacy index must be rewritten
        // from its entries and not from the files in the folder.
        QCOMPARE(indexFileIds(f.home, legacyFolder + "/index.json"), QList<QUuid>{survivor.id});
        QVERIFY(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json").isEmpty());
        QCOMPARE(ids(ChatSessionStore().index()), QList<QUuid>{survivor.id});
    }

    void deletingProjectChats()
    {
        Fixture f;
        f.open();
        ChatSession inProject = session("writer");
        inProject.projectId = QStringLiteral("P");
        ChatSession general = session("writer");
        ChatSession otherAgent = session("main");
        // Same project, other agent: both must match for a chat to be deleted, so this one stays,
        // and so does the writer's chat without a project.
        otherAgent.projectId = QStringLiteral("P");
        for (const auto &chat : {inProject, general, otherAgent})
            f.store->saveSession(chat);

        QSignalSpy indexChanges(f.store.get(), &ChatSessionStore::indexChanged);
        // Nothing matches, so the call must neither announce a change nor write a legacy index
        // that was not there before.
        QVERIFY(f.store->deleteSessions("writer", "nothing here").isEmpty());
        f.drain();
        QCOMPARE(indexChanges.count(), 0);
        QVERIFY(!QFile::exists(f.home.filePath(legacyFolder + "/index.json")));

        QCOMPARE(f.store->deleteSessions("writer", "P"), QList<QUuid>{inProject.id});
        f.drain();
        QCOMPARE(idSet(f.store->index()),
                 (QSet<QUuid>{general.id, otherAgent.id}));
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json"), QList<QUuid>{general.id});
    }

    // Pinned chats come first, whatever their time; the rest follow from newest to oldest. With
    // times old 1, pinned 0, recent 9 and archived 20 the full list is pinned, archived, recent,
    // old, and without archived chats the third place falls to old. The other agent's chat, the
    // newest at 30, appears in neither list.
    void sessionsForAgentOrder()
    {
        Fixture f;
        f.open();
        ChatSession old = session("main", "old", 1);
        ChatSession pinned = session("main", "pinned", 0);
        pinned.isPinned = true;
        ChatSession recent = session("main", "recent", 9);
        ChatSession archived = session("main", "archived", 20);
        archived.isArchived = true;
        for (const auto &chat : {old, pinned, recent, archived, session("other", "x", 30)})
            f.store->saveSession(chat);
        QCOMPARE(ids(f.store->sessions("main", false)), (QList<QUuid>{pinned.id, recent.id, old.id}));
        QCOMPARE(ids(f.store->sessions("main", true)), (QList<QUuid>{pinned.id, archived.id, recent.id, old.id}));
        // Saving keeps a chat's place in the index.
        const QList<QUuid> before = ids(f.store->index());
        // The chat is now newer than the rest, which would move it up in a list sorted by time.
        // The index itself is not sorted that way, so its place must not change.
        old.updatedAt = at(50);
        f.store->saveSession(old);
        QCOMPARE(ids(f.store->index()), before);
    }

    void oneBadIndexEntryHidesNothingElse()
    {
        Fixture f;
        const ChatSession good = session("writer");
        const ChatSession orphan = session("writer", "only a file");
        QJsonArray entries{ChatSessionMetadata::from(good).toJson()};
        QJsonObject bad = ChatSessionMetadata::from(session("writer")).toJson();
        // Without messageCount the entry cannot be decoded. Its chat has no file either, so it
        // cannot be recovered and must not appear in the result.
        bad.remove("messageCount");
        entries.append(bad);
        f.home.writeFile(".orvane/workspace-writer/.sessions/index.json", ChatSessionCoding::encode(entries));
        writeSessionFile(f.home, workspaceFile("workspace-writer", good.id), good);
        writeSessionFile(f.home, workspaceFile("workspace-writer", orphan.id), orphan);

        f.open();
        QCOMPARE(idSet(f.store->index()),
                 (QSet<QUuid>{good.id, orphan.id}));
        // The damaged file is kept aside, and the repaired one lists both.
        QCOMPARE(filesIn(f.home, ".orvane/workspace-writer/.sessions").filter("index.json.corrupt-").size(), 1);
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json").size(), 2);
    }

    // The writer's index is not even valid JSON, so its chat can only be found through its file.
    // Chats listed in the legacy index must come through unharmed.
    void unreadableIndexIsRebuiltFromChatFiles()
    {
        Fixture f;
        const ChatSession legacyListed = session("writer", "legacy");
        const ChatSession onlyInWorkspace = session("writer", "workspace");
        f.home.writeFile(legacyFolder + "/index.json", indexBytes({ChatSessionMetadata::from(legacyListed)}));
        writeSessionFile(f.home, legacyFolder + "/" + fileName(legacyListed.id), legacyListed);
        f.home.writeFile(".orvane/workspace-writer/.sessions/index.json", "[{\"id\": broken");
        writeSessionFile(f.home, workspaceFile("workspace-writer", onlyInWorkspace.id), onlyInWorkspace);
        // A JSON file whose name is not a chat id. The exact set compared below shows that it is
        // not taken for a chat.
        f.home.writeFile(".orvane/workspace-writer/.sessions/notes.json", "{}");

        f.open();
        QCOMPARE(idSet(f.store->index()),
                 (QSet<QUuid>{legacyListed.id, onlyInWorkspace.id}));
        const QStringList files = filesIn(f.home, ".orvane/workspace-writer/.sessions");
        QCOMPARE(files.filter("index.json.corrupt-").size(), 1);
        QCOMPARE(f.home.readFile(".orvane/workspace-writer/.sessions/" + files.filter("corrupt").first()),
                 QByteArray("[{\"id\": broken"));
    }

    void damagedIndexThatCannotBeMovedAsideIsNeverOverwritten()
    {
        Fixture f;
        // The index path is 4083 characters long: it and the atomic write's temporary file (+7) fit
        // in a Linux path, its copy aside (".corrupt-" and ten digits) does not, so the move fails even as root.
        const QString indexPath = QStringLiteral("/.orvane/workspace/.sessions/index.json");
        // The index path has 39 characters, which leaves 4044 for the home. The temporary file
        // then has 4083 + 7 = 4090 characters, within the 4095 Linux allows, while the copy aside
        // would need 4083 + 19 = 4102.
        const qsizetype homeLength = 4083 - indexPath.size();
        QString deepHome = f.home.path();
        // Long names are added in steps of 201 characters, slash included, until at most 250 are
        // left. A single name may not exceed 255 on common Linux file systems, so the gap cannot
        // be filled with one folder.
        while (homeLength - deepHome.size() > 250)
            deepHome += QLatin1Char('/') + QString(200, 'd');
        // Fills the gap exactly. Stopping below 251 leaves at least 50 characters after a step,
        // for instance 251 - 201 = 50, so this name has between 49 and 249 letters once the slash
        // is taken off.
        deepHome += QLatin1Char('/') + QString(homeLength - deepHome.size() - 1, 'd');
        // From here on the store works in the deep home, so the test reaches the index through a
        // QFile of its own and not through the fixture's home.
        HomeDirectory::setOverride(deepHome);

        const ChatSession first = session("main");
        const ChatSession second = session("main");
        // Two good entries and an empty object, which cannot be decoded. The good ones must still
        // be used although the file as a whole counts as damaged.
        QJsonArray entries{ChatSessionMetadata::from(first).toJson(), ChatSessionMetadata::from(second).toJson(), QJsonObject{}};
        const QByteArray damaged = ChatSessionCoding::encode(entries);
        QFile file(deepHome + indexPath);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()) && file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();

        f.open();
        QCOMPARE(idSet(f.store->index()), (QSet<QUuid>{first.id, second.id}));
        // Deleting both chats would normally rewrite the index. As the damaged file could not be
        // set aside, its bytes are the only copy and must survive both deletions.
        f.store->deleteSession(first.id);
        f.store->deleteSession(second.id);
        f.drain();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    void corruptChatFileIsMovedAsideBeforeItIsOverwritten()
    {
        Fixture f;
        const ChatSession chat = session("main");
        f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes({ChatSessionMetadata::from(chat)}));
        // Strings that end in Z, as UTC times do, now end in .5Z, for example 10:00:00Z becomes
        // 10:00:00.5Z. The file stays valid JSON but no longer decodes as a chat.
        const QByteArray damaged = ChatSessionCoding::encode(chat.toJson()).replace("Z\"", ".5Z\"");
        f.home.writeFile(workspaceFile("workspace", chat.id), damaged);
        f.open();

        QVERIFY(!f.store->loadSession(chat.id).has_value());
        // A failed load leaves the file in place and the chat listed. That differs from a damaged
        // file no index lists, which is moved aside during the first read.
        QCOMPARE(f.home.readFile(workspaceFile("workspace", chat.id)), damaged);
        QCOMPARE(f.store->index().size(), 1);

        f.store->saveSession(session("main")); // another chat: the damaged file stays put
        f.drain();
        QCOMPARE(f.home.readFile(workspaceFile("workspace", chat.id)), damaged);

        // Only now would the damaged bytes be lost, so they are moved aside first and the good
        // chat takes the old name.
        f.store->saveSession(chat);
        f.drain();
        const QStringList aside = filesIn(f.home, ".orvane/workspace/.sessions").filter(fileName(chat.id) + ".corrupt-");
        QCOMPARE(aside.size(), 1);
        QCOMPARE(f.home.readFile(".orvane/workspace/.sessions/" + aside.first()), damaged);
        QCOMPARE(ChatSessionStore().loadSession(chat.id).value(), chat);
    }

    void unsafeAgentIdsNeverBecomePaths_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::newRow("slash") << "../../escape";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("empty") << "";
        QTest::newRow("control character") << "a\nb";
    }
    // For an id that cannot serve as a folder name the save is dropped: there is no folder for it,
    // no index entry and nothing under .orvane. The last check looks for a file outside the home,
    // where the slashes could lead.
    void unsafeAgentIdsNeverBecomePaths()
    {
        QFETCH(QString, agentId);
        Fixture f;
        f.open();
        const ChatSession chat = session(agentId);
        f.store->saveSession(chat);
        f.drain();
        QVERIFY(f.store->index().isEmpty());
        QVERIFY(!f.store->sessionsDirectory(agentId));
        QDir home(f.home.path());
        QVERIFY(QDir(f.home.filePath(".orvane")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFile::exists(QDir(f.home.path()).filePath("../escape")));
    }

    void asyncLoadReadsDiskThenCache()
    {
        Fixture f;
        const ChatSession chat = session("main");
        f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes({ChatSessionMetadata::from(chat)}));
        writeSessionFile(f.home, workspaceFile("workspace", chat.id), chat);
        f.open();
        QVERIFY(!f.store->cachedSession(chat.id));
        QCOMPARE(runTask(f.store->loadSessionAsync(chat.id)).value(), chat);
        QCOMPARE(f.store->cachedSession(chat.id).value(), chat);
        // An id without a file ends in an empty result, not in a task that never finishes.
        QVERIFY(!runTask(f.store->loadSessionAsync(QUuid::createUuid())).has_value());
    }

    // A save that lands while a slow read is in flight is not replaced by the older copy read from disk.
    void asyncLoadDoesNotPutBackAnOlderCopy()
    {
        Fixture f;
        ChatSession chat = session("main", "on disk");
        f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes({ChatSessionMetadata::from(chat)}));
        writeSessionFile(f.home, workspaceFile("workspace", chat.id), chat);
        f.open();

        // The task is held without being waited for, so the save below comes between the start of
        // the load and its end. The event loop runs again only in runTask, after the save.
        auto loading = f.store->loadSessionAsync(chat.id);
        chat.title = QStringLiteral("saved meanwhile");
        f.store->saveSession(chat);
        QCOMPARE(runTask(std::move(loading))->title, QStringLiteral("saved meanwhile"));
        QCOMPARE(f.store->cachedSession(chat.id)->title, QStringLiteral("saved meanwhile"));
    }

    void asyncLoadDoesNotBringBackADeletedChat()
    {
        Fixture f;
        const ChatSession chat = session("main");
        f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes({ChatSessionMetadata::from(chat)}));
        writeSessionFile(f.home, workspaceFile("workspace", chat.id), chat);
        f.open();
        // Makes the store read its index first, so the chat is known before the load and the
        // deletion follow each other.
        QCOMPARE(f.store->index().size(), 1);

        auto loading = f.store->loadSessionAsync(chat.id);
        f.store->deleteSession(chat.id);
        // The file may have been read before the deletion, so the finished read must be thrown
        // away: it may neither be returned nor put in the cache, where a later load would find it.
        QVERIFY(!runTask(std::move(loading)).has_value());
        QVERIFY(!f.store->cachedSession(chat.id));
        QVERIFY(!f.store->loadSession(chat.id));
        f.drain();
        QVERIFY(!QFile::exists(f.home.filePath(workspaceFile("workspace", chat.id))));
    }

    // Chats are private whoever makes the folders first: after a first run in
    // an empty home every folder the store made is 0700 and every file 0600.
    void filesAndFoldersArePrivate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::newRow("app data folder") << ".local/share/Zorvath" << 0700;
        QTest::newRow("legacy folder") << legacyFolder << 0700;
        QTest::newRow("legacy index") << legacyFolder + "/index.json" << 0600;
        QTest::newRow("core home") << ".orvane" << 0700;
        QTest::newRow("workspace") << ".orvane/workspace-writer" << 0700;
        QTest::newRow("chat folder") << ".orvane/workspace-writer/.sessions" << 0700;
        QTest::newRow("agent index") << ".orvane/workspace-writer/.sessions/index.json" << 0600;
        QTest::newRow("chat file") << "chat" << 0600;
    }
    void filesAndFoldersArePrivate()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        // Under this mask new folders would get 0755 and new files 0644 unless the store asks for
        // less. Setting it also makes the outcome independent of the shell that runs the test; it
        // is put back below because it holds for the whole process.
        const mode_t previousMask = ::umask(022);
        Fixture f;
        f.open();
        const ChatSession kept = session("writer");
        f.store->saveSession(kept);
        f.store->saveSession(session("writer"));
        // Saving leaves the legacy folder alone, so without a deletion the rows for the legacy
        // folder and its index would have nothing to look at.
        f.store->deleteSession(f.store->index().last().id);
        f.drain();
        ::umask(previousMask);

        // "chat" stands for the chat file, whose name contains an id that is not known when the
        // table is filled.
        const QString target = path == "chat" ? workspaceFile("workspace-writer", kept.id) : path;
        QT_STATBUF status;
        QCOMPARE(QT_STAT(QFile::encodeName(f.home.filePath(target)).constData(), &status), 0);
        // The mask keeps the nine permission bits and drops the file type, which st_mode carries
        // as well.
        QCOMPARE(int(status.st_mode & 0777), mode);
    }

    // Saves in quick succession reach the disk in the order they were made, so the last one wins.
    void quickSavesLandInOrderLastOneWinning()
    {
        Fixture f;
        f.open();
        // Two thousand messages make each write of this chat long enough for the next saves to
        // arrive while it is under way. The small second chat goes in between, so the writer has
        // to keep both in order.
        ChatSession chat = session("main");
        for (int i = 0; i < 2000; ++i)
            chat.messages.append(reply(QStringLiteral("earlier reply %1 with a path /a/b/c").arg(i)));
        ChatSession other = session("main");
        for (int save = 0; save < 25; ++save) {
            chat.title = QStringLiteral("save %1").arg(save);
            chat.messages.append(user(QStringLiteral("message %1").arg(save)));
            f.store->saveSession(chat);
            other.title = QStringLiteral("other %1").arg(save);
            f.store->saveSessionDebounced(other, 0);
            // A delay of zero still goes through the clock, so it has to be moved, if only by
            // nothing, for the save to come due in this round.
            f.clock->advance(0ms);
        }
        f.drain();

        ChatSessionStore reopened;
        QCOMPARE(reopened.loadSession(chat.id).value(), chat);
        QCOMPARE(reopened.loadSession(other.id).value(), other);
        QCOMPARE(idSet(reopened.index()), (QSet<QUuid>{chat.id, other.id}));
        // The entries must fit the last copies too: an index written from an earlier round would
        // still list both ids but with an older title or message count.
        for (const auto &entry : reopened.index())
            QCOMPARE(entry, ChatSessionMetadata::from(entry.id == chat.id ? chat : other));
    }

    // A chat shown empty while its file is still read must not be written back
    // empty: a save made meanwhile waits for the read and keeps every stored message.
    void saveDuringColdLoadKeepsTheStoredMessages_data()
    {
        QTest::addColumn<bool>("addsMessage");
        QTest::addColumn<bool>("debounced");
        QTest::newRow("flush of the empty conversation") << false << false;
        QTest::newRow("message sent while loading") << true << false;
        QTest::newRow("debounced save coming due while loading") << true << true;
    }
    void saveDuringColdLoadKeepsTheStoredMessages()
    {
        QFETCH(bool, addsMessage);
        QFETCH(bool, debounced);
        Fixture f;
        ChatSession stored = session("main", "stored");
        // A long conversation keeps the read busy, and makes it plain if the empty or one-message
        // copy were written over the file.
        for (int i = 0; i < 3000; ++i)
            stored.messages.append(reply(QStringLiteral("stored reply %1").arg(i)));
        f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes({ChatSessionMetadata::from(stored)}));
        writeSessionFile(f.home, workspaceFile("workspace", stored.id), stored);
        f.open();
        // Gets the index read out of the way, so that only the chat file is still being read when
        // the save is made.
        QCOMPARE(f.store->index().size(), 1);

        auto loading = f.store->loadSessionAsync(stored.id);
        ChatSession shown = stored;
        shown.title = QStringLiteral("renamed while loading");
        // What a view holds before the chat has loaded: the title is already changed, but no
        // stored message is there yet. To the store this must not look like a conversation that
        // was emptied.
        shown.messages.clear();
        if (addsMessage)
            shown.messages.append(user(QStringLiteral("sent while loading")));
        if (debounced) {
            f.store->saveSessionDebounced(shown, 0.5);
            f.clock->advance(1s);
        } else {
            f.store->flush(shown.id, shown);
        }
        f.drain();
        // The drain has finished and the file is still untouched, so the save was held back and
        // not merely slow. The load cannot complete in between, as the event loop has not run
        // since it began.
        QCOMPARE(f.home.readFile(workspaceFile("workspace", stored.id)), ChatSessionCoding::encode(stored.toJson()));

        runTask(f.store->waitUntilLoaded(stored.id));
        const ChatSession loaded = runTask(std::move(loading)).value();
        ChatSession expected = stored;
        expected.title = shown.title;
        // Once the read is done the two copies are joined: title from the save, stored messages
        // first, then those added meanwhile. In the first row nothing was added, so only the title
        // differs from the stored chat.
        expected.messages += shown.messages;
        QCOMPARE(loaded, expected);
        f.drain();
        // Checked on disk as well, since the held-back save has to be written after the load
        // without a further call from the caller.
        QCOMPARE(ChatSessionStore().loadSession(stored.id).value(), expected);
    }
};

// Sets up a QCoreApplication without a display; the timers, queued signals and coroutines used
// above need its event loop.
QTEST_GUILESS_MAIN(tst_ChatSessionStore)
#include "tst_ChatSessionStore.moc"
