/*
 * Checks which project the navigator reports for an agent's open chat. A chat on record decides by
 * its own project, even if it has none, and the agent's last active project counts only when no
 * chat is open or the open one is unknown. Each row first makes a project active by switching to a
 * chat in it, then replaces the selection directly in the navigation state.
 */
#include "DashboardHarness.h"

#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/State/SessionNavigationState.h"

// The navigation's answers to the chat controller over the window's selection.
class tst_ChatSessionNavigator : public QObject
{
    Q_OBJECT

private slots:
    void openChatProjectId_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QVariant>("expected"); // invalid: no project
        QTest::newRow("open chat in a project") << "project chat" << QVariant("p1");
        QTest::newRow("open chat without a project wins over the last project") << "plain chat" << QVariant();
        QTest::newRow("open chat not on record: the last project") << "unknown" << QVariant("p1");
        QTest::newRow("no open chat: the last project") << "" << QVariant("p1");
    }

    void openChatProjectId()
    {
        QFETCH(QString, open);
        QFETCH(QVariant, expected);
        DashboardHarness h;
        const ChatSession plain = DashboardHarness::session("main", "plain chat", 1);
        ChatSession inProject = DashboardHarness::session("main", "project chat", 2);
        inProject.projectId = QStringLiteral("p1");
        DashboardHarness::seed({plain, inProject});
        h.build();
        ChatSessionNavigator *sessions = h.window.sessions;
        sessions->switchSession(inProject.id, QStringLiteral("main"));
        // Confirms that p1 is the last project before the selection changes, since two of the rows
        // expect it as the fallback.
        QCOMPARE(sessions->activeProjectIdByAgent(QStringLiteral("main")), std::optional<QString>(QStringLiteral("p1")));

        // An empty name matches no branch and leaves the map empty, which is the case without an
        // open chat. A random id stands for a chat that is not on record.
        SelectedSessionIdByAgent selection;
        if (open == u"plain chat")
            selection.insert(QStringLiteral("main"), plain.id);
        else if (open == u"project chat")
            selection.insert(QStringLiteral("main"), inProject.id);
        else if (open == u"unknown")
            selection.insert(QStringLiteral("main"), QUuid::createUuid());
        // Set on the state and not through switchSession(), so the active project stays p1 while
        // the selection points elsewhere.
        h.nav().setSelectedSessionIdByAgent(selection);

        const auto want = expected.isValid() ? std::optional(expected.toString()) : std::nullopt;
        QCOMPARE(sessions->openChatProjectId(QStringLiteral("main")), want);
    }
};

QTEST_MAIN(tst_ChatSessionNavigator)
#include "tst_ChatSessionNavigator.moc"
