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

using namespace SessionFixtures;
using namespace std::chrono_literals;

namespace {
const QString legacyFolder = QStringLiteral(".local/share/Zorvath/chat-sessions");

QString fileName(const QUuid &id)
{
    return ChatSessionCoding::uuidText(id) + QStringLiteral(".json");
}

QString workspaceFile(const QString &agentFolder, const QUuid &id)
{
    return QStringLiteral(".orvane/%1/.sessions/%2").arg(agentFolder, fileName(id));
}

QByteArray indexBytes(const QList<ChatSessionMetadata> &entries)
{
    QJsonArray array;
    for (const auto &entry : entries)
        array.append(entry.toJson());
    return ChatSessionCoding::encode(array);
}

QList<QUuid> ids(const QList<ChatSessionMetadata> &entries)
{
    QList<QUuid> result;
    for (const auto &entry : entries)
        result.append(entry.id);
    return result;
}

QSet<QUuid> idSet(const QList<ChatSessionMetadata> &entries)
{
    const QList<QUuid> list = ids(entries);
    return QSet<QUuid>(list.cbegin(), list.cend());
}

QList<QUuid> indexFileIds(const TestHome &home, const QString &relativePath)
{
    QList<QUuid> result;
    for (const QJsonValue &value : QJsonDocument::fromJson(home.readFile(relativePath)).array())
        result.append(ChatSessionMetadata::fromJson(value).value().id);
    return result;
}

void writeSessionFile(const TestHome &home, const QString &relativePath, const ChatSession &session)
{
    home.writeFile(relativePath, ChatSessionCoding::encode(session.toJson()));
}

QStringList filesIn(const TestHome &home, const QString &relativeFolder)
{
    return QDir(home.filePath(relativeFolder)).entryList(QDir::Files, QDir::Name);
}

template<typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
}

class tst_ChatSessionStore : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        TestHome home;
        ManualDebounceClock *clock = new ManualDebounceClock;
        std::unique_ptr<ChatSessionStore> store;
        void open() { store = std::make_unique<ChatSessionStore>(std::unique_ptr<SaveDebounceScheduler>(clock)); }
    };

private slots:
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

        QVERIFY(QFile::exists(f.home.filePath(workspaceFile(folder, chat.id))));
        QCOMPARE(indexFileIds(f.home, QStringLiteral(".orvane/%1/.sessions/index.json").arg(folder)), QList<QUuid>{chat.id});
        QVERIFY(filesIn(f.home, legacyFolder).isEmpty());

        ChatSessionStore reopened;
        QCOMPARE(reopened.index(), QList<ChatSessionMetadata>{ChatSessionMetadata::from(chat)});
        QCOMPARE(reopened.loadSession(chat.id).value(), chat);
        QCOMPARE(reopened.gatewaySessionId(chat.id).value(), QStringLiteral("gw"));
    }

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

        QFile::remove(f.home.filePath(workspaceFile("workspace-writer", workspace.id)));
        ChatSessionStore reopened;
        QCOMPARE(reopened.loadSession(legacy.id)->title, QStringLiteral("legacy title"));
    }

    void savingLegacyChatMovesItToWorkspace()
    {
        Fixture f;
        ChatSession legacy = session("writer");
        ChatSession other = session("main");
        f.home.writeFile(legacyFolder + "/index.json",
                         indexBytes({ChatSessionMetadata::from(legacy), ChatSessionMetadata::from(other)}));
        writeSessionFile(f.home, legacyFolder + "/" + fileName(legacy.id), legacy);
        const QByteArray legacyIndexBefore = f.home.readFile(legacyFolder + "/index.json");
        f.open();

        ChatSession renamed = f.store->loadSession(legacy.id).value();
        renamed.title = QStringLiteral("renamed");
        f.store->saveSession(renamed);

        QVERIFY(QFile::exists(f.home.filePath(workspaceFile("workspace-writer", legacy.id))));
        QVERIFY(QFile::exists(f.home.filePath(legacyFolder + "/" + fileName(legacy.id))));
        QCOMPARE(f.home.readFile(legacyFolder + "/index.json"), legacyIndexBefore);
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json"), QList<QUuid>{legacy.id});
        QCOMPARE(ChatSessionStore().loadSession(legacy.id)->title, QStringLiteral("renamed"));
    }

    void chatWithoutIndexEntryLoadsOnlyFromLegacy()
    {
        Fixture f;
        ChatSession inLegacy = session("main");
        ChatSession inWorkspace = session("main");
        writeSessionFile(f.home, legacyFolder + "/" + fileName(inLegacy.id), inLegacy);
        writeSessionFile(f.home, workspaceFile("workspace", inWorkspace.id), inWorkspace);
        f.open();
        QVERIFY(f.store->index().isEmpty());
        QVERIFY(f.store->loadSession(inLegacy.id).has_value());
        QVERIFY(!f.store->loadSession(inWorkspace.id).has_value());
    }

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
        changedOnDisk.title = QStringLiteral("changed on disk");
        writeSessionFile(f.home, legacyFolder + "/" + fileName(chats[1].id), changedOnDisk);
        QCOMPARE(f.store->loadSession(chats[1].id)->title, QStringLiteral("changed on disk"));
    }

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
        QVERIFY(!QFile::exists(f.home.filePath(workspaceFile("workspace", chat.id))));
        f.clock->advance(1ms);
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->title, QStringLiteral("second"));
        QCOMPARE(f.clock->live(), 0);
    }

    void debouncedSaveOnTheRealTimer()
    {
        TestHome home;
        auto store = std::make_unique<ChatSessionStore>();
        const ChatSession chat = session("main");
        store->saveSessionDebounced(chat, 0.01);
        QVERIFY(store->index().isEmpty());
        QTRY_COMPARE(store->index().size(), 1);
        // A pending save is written when its store goes.
        store->saveSessionDebounced(session("main"), 10);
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
        f.store->saveSessionDebounced(chat, 0.5);
        chat.messages.last() = chat.messages.last().withTaskStatus(ChatMessage::TaskStatus::completed, "finished");
        f.store->saveSessionDebounced(chat, 0.5);
        const ChatSession flushed = session("writer");
        f.store->saveSessionDebounced(flushed, 0.5);
        f.store->flush(flushed.id, std::nullopt);

        f.store.reset();
        ChatSessionStore reopened;
        QCOMPARE(ids(reopened.index()), QList<QUuid>{chat.id});
        QCOMPARE(reopened.loadSession(chat.id).value(), chat);
    }

    void flushWithoutChatDropsPendingSave()
    {
        Fixture f;
        f.open();
        const ChatSession chat = session("main");
        f.store->saveSessionDebounced(chat, 0.5);
        f.store->flush(chat.id, std::nullopt);
        f.clock->advance(1s);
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

        ChatSession streaming = chat;
        streaming.messages.append(reply(QStringLiteral("partial")).withTaskStatus(ChatMessage::TaskStatus::loading));
        f.store->saveSessionDebounced(streaming, 0.5);

        ChatSession renamed = f.store->loadSession(chat.id).value();
        renamed.title = QStringLiteral("renamed");
        renamed.isPinned = true;
        f.store->saveSession(renamed);
        f.clock->advance(1s);

        const ChatSession onDisk = ChatSessionStore().loadSession(chat.id).value();
        QCOMPARE(onDisk.title, QStringLiteral("renamed"));
        QVERIFY(onDisk.isPinned);
        QCOMPARE(onDisk.messages, streaming.messages);

        // A direct save that changed the conversation wins over the pending one.
        f.store->saveSessionDebounced(streaming, 0.5);
        ChatSession finished = onDisk;
        finished.messages.last() = finished.messages.last().withTaskStatus(ChatMessage::TaskStatus::completed, "done");
        f.store->saveSession(finished);
        f.clock->advance(1s);
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->messages.last().content, QStringLiteral("done"));
    }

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
        f.store->saveSession(chat);
        f.store->recordGatewaySessionId(value, chat.id);
        QCOMPARE(ChatSessionStore().loadSession(chat.id)->gatewaySessionId.value_or(QString()), recorded);
    }

    void recordedIdIsWrittenByTheChatsFirstSave()
    {
        Fixture f;
        f.open();
        const ChatSession chat = session("main");
        f.store->recordGatewaySessionId(QStringLiteral("gw-early"), chat.id);
        QCOMPARE(f.store->gatewaySessionId(chat.id).value(), QStringLiteral("gw-early"));
        QVERIFY(f.store->index().isEmpty());
        f.store->saveSession(chat);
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
        f.store->saveSession(doomed);
        f.store->saveSessionDebounced(doomed, 0.5);

        f.store->deleteSession(doomed.id);
        f.clock->advance(1s);
        QVERIFY(!QFile::exists(f.home.filePath(workspaceFile("workspace-writer", doomed.id))));
        QVERIFY(!QFile::exists(f.home.filePath(legacyFolder + "/" + fileName(doomed.id))));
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
        otherAgent.projectId = QStringLiteral("P");
        for (const auto &chat : {inProject, general, otherAgent})
            f.store->saveSession(chat);

        QSignalSpy indexChanges(f.store.get(), &ChatSessionStore::indexChanged);
        QVERIFY(f.store->deleteSessions("writer", "nothing here").isEmpty());
        QCOMPARE(indexChanges.count(), 0);
        QVERIFY(!QFile::exists(f.home.filePath(legacyFolder + "/index.json")));

        QCOMPARE(f.store->deleteSessions("writer", "P"), QList<QUuid>{inProject.id});
        QCOMPARE(idSet(f.store->index()),
                 (QSet<QUuid>{general.id, otherAgent.id}));
        QCOMPARE(indexFileIds(f.home, ".orvane/workspace-writer/.sessions/index.json"), QList<QUuid>{general.id});
    }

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

    void unreadableIndexIsRebuiltFromChatFiles()
    {
        Fixture f;
        const ChatSession legacyListed = session("writer", "legacy");
        const ChatSession onlyInWorkspace = session("writer", "workspace");
        f.home.writeFile(legacyFolder + "/index.json", indexBytes({ChatSessionMetadata::from(legacyListed)}));
        writeSessionFile(f.home, legacyFolder + "/" + fileName(legacyListed.id), legacyListed);
        f.home.writeFile(".orvane/workspace-writer/.sessions/index.json", "[{\"id\": broken");
        writeSessionFile(f.home, workspaceFile("workspace-writer", onlyInWorkspace.id), onlyInWorkspace);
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
        const qsizetype homeLength = 4083 - indexPath.size();
        QString deepHome = f.home.path();
        while (homeLength - deepHome.size() > 250)
            deepHome += QLatin1Char('/') + QString(200, 'd');
        deepHome += QLatin1Char('/') + QString(homeLength - deepHome.size() - 1, 'd');
        HomeDirectory::setOverride(deepHome);

        const ChatSession first = session("main");
        const ChatSession second = session("main");
        QJsonArray entries{ChatSessionMetadata::from(first).toJson(), ChatSessionMetadata::from(second).toJson(), QJsonObject{}};
        const QByteArray damaged = ChatSessionCoding::encode(entries);
        QFile file(deepHome + indexPath);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()) && file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();

        f.open();
        QCOMPARE(idSet(f.store->index()), (QSet<QUuid>{first.id, second.id}));
        f.store->deleteSession(first.id);
        f.store->deleteSession(second.id);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    void corruptChatFileIsMovedAsideBeforeItIsOverwritten()
    {
        Fixture f;
        const ChatSession chat = session("main");
        f.home.writeFile(".orvane/workspace/.sessions/index.json", indexBytes({ChatSessionMetadata::from(chat)}));
        const QByteArray damaged = ChatSessionCoding::encode(chat.toJson()).replace("Z\"", ".5Z\"");
        f.home.writeFile(workspaceFile("workspace", chat.id), damaged);
        f.open();

        QVERIFY(!f.store->loadSession(chat.id).has_value());
        QCOMPARE(f.home.readFile(workspaceFile("workspace", chat.id)), damaged);
        QCOMPARE(f.store->index().size(), 1);

        f.store->saveSession(session("main")); // another chat: the damaged file stays put
        QCOMPARE(f.home.readFile(workspaceFile("workspace", chat.id)), damaged);

        f.store->saveSession(chat);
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
    void unsafeAgentIdsNeverBecomePaths()
    {
        QFETCH(QString, agentId);
        Fixture f;
        f.open();
        const ChatSession chat = session(agentId);
        f.store->saveSession(chat);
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

        auto loading = f.store->loadSessionAsync(chat.id);
        chat.title = QStringLiteral("saved meanwhile");
        f.store->saveSession(chat);
        QCOMPARE(runTask(std::move(loading))->title, QStringLiteral("saved meanwhile"));
        QCOMPARE(f.store->cachedSession(chat.id)->title, QStringLiteral("saved meanwhile"));
    }
};

QTEST_GUILESS_MAIN(tst_ChatSessionStore)
#include "tst_ChatSessionStore.moc"
