/*
 * Checks how ActiveSession::ensureActiveSessionId settles on a chat for an agent. A selected chat
 * is returned as it is; otherwise a stored chat of the active project is chosen, and failing that
 * a new one is made, saved and selected. The selection lives in the navigation state and the chats
 * in the store, so a test clears the selection to have the choice made again. Each test builds its
 * own Fixture.
 */
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/ActiveSession.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "SessionFixtures.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

using namespace SessionFixtures;

class tst_ActiveSession : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are built in this order and destroyed in reverse, so the temporary home exists
        // before the store is created and outlives it.
        TestHome home;
        SessionNavigationState state;
        ChatSessionStore store;

        QUuid ensure(const QString &agentId, const QList<ChatMessage> &seed = {},
                     const std::optional<QString> &project = std::nullopt)
        {
            return ActiveSession::ensureActiveSessionId(agentId, seed, project, state, store);
        }
        // The minute also sets the update time, so a higher number means a more recent chat.
        ChatSession saved(const QString &agentId, int minute, std::optional<QString> projectId = std::nullopt,
                          bool pinned = false, bool archived = false)
        {
            ChatSession chat = session(agentId, QStringLiteral("chat %1").arg(minute), minute);
            chat.projectId = std::move(projectId);
            chat.isPinned = pinned;
            chat.isArchived = archived;
            store.saveSession(chat);
            return chat;
        }
    };

private slots:
    // The selected id belongs to no stored chat. It must still be returned, and the seed message
    // must not cause anything to be saved.
    void activeChatIsReturnedEvenWhenUnsaved()
    {
        Fixture f;
        const QUuid pending = QUuid::createUuid();
        f.state.setSelectedSessionIdByAgent({{"main", pending}});
        QCOMPARE(f.ensure("main", {user("hello")}), pending);
        QVERIFY(f.store.index().isEmpty());
        QVERIFY(QDir(f.home.filePath(".orvane")).isEmpty());
    }

    void newChatIsMadeSavedAndSelected_data()
    {
        QTest::addColumn<QList<ChatMessage>>("seed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("onlyArchivedChats");
        // The reply comes first but is skipped for the title. The 31 letters of the user message
        // are cut to 30 and followed by an ellipsis.
        QTest::newRow("titled from first user message")
            << QList<ChatMessage>{reply("hi"), user(QString(31, 'q'))} << QString(30, 'q') + QStringLiteral("…") << false;
        QTest::newRow("no user message") << QList<ChatMessage>{reply("hi")} << QStringLiteral("新会话") << false;
        // An archived chat is not a candidate, so a new one is made although the agent already has
        // a chat.
        QTest::newRow("only archived chats exist") << QList<ChatMessage>{user("next")} << QStringLiteral("next") << true;
    }
    void newChatIsMadeSavedAndSelected()
    {
        QFETCH(QList<ChatMessage>, seed);
        QFETCH(QString, title);
        QFETCH(bool, onlyArchivedChats);
        Fixture f;
        if (onlyArchivedChats)
            f.saved("writer", 1, std::nullopt, false, true);
        const QUuid id = f.ensure("writer", seed);
        QCOMPARE(f.state.selectedSessionIdByAgent().value("writer"), id);
        // Saving continues in the background, so the files are complete only after this wait. The
        // chat is then loaded through a second store, which shows that it reached the disk and not
        // just the first store's memory.
        f.store.waitForPendingWrites();
        const ChatSession chat = ChatSessionStore().loadSession(id).value();
        QCOMPARE(chat.title, title);
        QCOMPARE(chat.messages, seed);
        QCOMPARE(chat.agentId, QStringLiteral("writer"));
        QVERIFY(!chat.isPinned && !chat.isArchived && !chat.projectId && !chat.gatewaySessionId);
    }

    // Within P the pinned chat wins although it is older, minute 0 against minute 1. Without a
    // project, the chat that belongs to none is chosen.
    void existingChatOfTheActiveProjectIsChosen()
    {
        Fixture f;
        f.saved("writer", 1, QStringLiteral("P"));
        const ChatSession pinnedInP = f.saved("writer", 0, QStringLiteral("P"), true);
        const ChatSession general = f.saved("writer", 9);
        f.saved("writer", 5, QStringLiteral("other"));

        QCOMPARE(f.ensure("writer", {}, QStringLiteral("P")), pinnedInP.id);
        // Without this the call below would return the chat selected by the one above.
        f.state.setSelectedSessionIdByAgent({});
        QCOMPARE(f.ensure("writer"), general.id);
        // Still the four chats saved above, so neither call made a new one.
        QCOMPARE(f.store.index().size(), 4);
    }

    void newChatOfAProjectCopiesItsRecord()
    {
        Fixture f;
        // Belongs to no project, so it must not be picked for P and a new chat has to be made.
        f.saved("writer", 1);
        ProjectRecord record;
        record.id = QStringLiteral("P");
        record.displayName = QStringLiteral("Site");
        record.rootPath = QStringLiteral("/src/site");
        f.state.setProjectsById({{"P", record}});

        // Loaded from the same store without a wait, so the store has to answer correctly even
        // while the save is pending.
        const ChatSession chat = f.store.loadSession(f.ensure("writer", {user("x")}, QStringLiteral("P"))).value();
        QCOMPARE(chat.projectId, std::optional<QString>("P"));
        QCOMPARE(chat.projectRoot, std::optional<QString>("/src/site"));
        QCOMPARE(chat.projectDisplayName, std::optional<QString>("Site"));

        // A project without a record gives a chat without project fields.
        f.state.setSelectedSessionIdByAgent({});
        const ChatSession unknown = f.store.loadSession(f.ensure("writer", {user("y")}, QStringLiteral("gone"))).value();
        QVERIFY(!unknown.projectId);
    }
};

QTEST_GUILESS_MAIN(tst_ActiveSession)
#include "tst_ActiveSession.moc"
