/*
 * Covers the sidebar's navigation state and the view model that owns it. The state holds plain
 * values and announces changes at once, or at the end of a batch; the view model passes those
 * notices on through the event loop, so its tests have to wait for them. Other tests read the
 * stored list filter, the per-value accessors, the chat list and what happens to a queued notice
 * when the view model is destroyed.
 */
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "PendingEvents.h"
#include "SessionFixtures.h"
#include "TestHome.h"

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

class tst_SessionNavigation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, so a stored filter doesn't leak
    // into the next, such as the row that expects nothing stored.
    void cleanup() { QSettings().remove(QLatin1String(SessionNavigationState::sessionListFilterKey)); }

    void freshStateOffersOnlyMain()
    {
        SessionNavigationState state;
        QCOMPARE(state.selectedAgentId(), QStringLiteral("main"));
        QCOMPARE(state.availableAgents().size(), 1);
        QCOMPARE(state.availableAgents().first(), (AgentOption{"main", "main", {}, {}, {}, {}}));
        QVERIFY(state.selectedSessionIdByAgent().isEmpty());
        QVERIFY(state.unreadSessionIds().isEmpty());
        QVERIFY(state.sessionsByAgent().isEmpty());
    }

    void listFilterFromUserDefaults_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ChatSessionListFilter>("expected");
        QTest::newRow("nothing stored") << QVariant() << ChatSessionListFilter::Active;
        QTest::newRow("archived") << QVariant("archived") << ChatSessionListFilter::Archived;
        QTest::newRow("all") << QVariant("all") << ChatSessionListFilter::All;
        // The stored text is matched with its case; text that doesn't match falls back to Active.
        QTest::newRow("capital first letter") << QVariant("Archived") << ChatSessionListFilter::Active;
        QTest::newRow("all capitals") << QVariant("ARCHIVED") << ChatSessionListFilter::Active;
    }
    void listFilterFromUserDefaults()
    {
        QFETCH(QVariant, stored);
        QFETCH(ChatSessionListFilter, expected);
        // An invalid QVariant stands for a key that was never written.
        if (stored.isValid())
            QSettings().setValue(QLatin1String(SessionNavigationState::sessionListFilterKey), stored);
        QCOMPARE(SessionNavigationState().sessionListFilter(), expected);
    }

    void viewModelForwardsEachChangeAfterItIsVisible()
    {
        TestHome home;
        SessionNavigationViewModel viewModel;
        SessionNavigationState *state = viewModel.state();
        QStringList seen;
        // Reads the state while the notice is being delivered, so a notice sent ahead of its
        // change would record the old agent.
        connect(&viewModel, &SessionNavigationViewModel::changed, this, [&] { seen.append(state->selectedAgentId()); });
        // The store's first index read is announced once, whenever it lands: start after its notice.
        QSignalSpy indexRead(viewModel.chatSessionStore(), &ChatSessionStore::indexChanged);
        QVERIFY(indexRead.wait());
        QTRY_COMPARE(seen.size(), 1);
        seen.clear();

        state->setSelectedAgentId(QStringLiteral("writer"));
        state->setSelectedAgentId(QStringLiteral("writer")); // no change, no notice
        // No event loop has run since the setters, so a notice forwarded directly would already be
        // in the list.
        QVERIFY(seen.isEmpty()); // delivered on a later pass of the event loop
        QTRY_COMPARE(seen, QStringList{"writer"});

        viewModel.chatSessionStore()->saveSession(SessionFixtures::session("main"));
        QTRY_COMPARE(seen.size(), 2);
        // Lets calls still in the queue run, so that a second notice for the same save would show
        // up in the count below.
        QVERIFY(PendingEvents::waitForQueuedCalls(state));
        QCOMPARE(seen.size(), 2);
    }

    // A batch sends one notice for all its changes, at the end of the outermost, and none without a change.
    void changeBatchAnnouncesOnce()
    {
        SessionNavigationState state;
        QSignalSpy changes(&state, &SessionNavigationState::changed);
        QSignalSpy agentChanges(&state, &SessionNavigationState::selectedAgentIdChanged);
        {
            const SessionNavigationState::ChangeBatch outer(state);
            {
                const SessionNavigationState::ChangeBatch inner(state);
                // When the inner batch closes, two fields have changed, yet nothing is sent: the
                // check for 0 further down comes after its end.
                state.setSelectedAgentId(QStringLiteral("writer"));
                state.setUnreadSessionIds({QUuid::createUuid()});
            }
            state.setSelectedAgentId(QStringLiteral("main"));
            // The agent went from main to writer and back, which makes two notices even though it
            // ends where it began.
            QCOMPARE(agentChanges.count(), 2); // the field's own notices are not held back
            QCOMPARE(changes.count(), 0);
        }
        QCOMPARE(changes.count(), 1);
        {
            const SessionNavigationState::ChangeBatch unchanged(state);
            // main is selected already, so this batch closes with nothing to tell and the count
            // stays at 1.
            state.setSelectedAgentId(QStringLiteral("main"));
        }
        QCOMPARE(changes.count(), 1);
        state.setSelectedAgentId(QStringLiteral("writer"));
        // Outside a batch the notice goes out within the setter, with no event loop needed.
        QCOMPARE(changes.count(), 2);
    }

    // What QML reads of the maps, one value at a time.
    void accessorsReadTheMaps()
    {
        SessionNavigationState state;
        const QUuid chat = QUuid::createUuid();
        state.setSelectedSessionIdByAgent({{QStringLiteral("writer"), chat}});
        state.setUnreadSessionIds({chat});
        state.setAvailableAgents({AgentOption{"writer", "Writer", {}, {}, {}, {}}});
        state.setProjectsById({{QStringLiteral("p1"), ProjectRecord{.id = "p1", .displayName = "Docs"}}});
        // The third value marks the project as collapsed for writer; main has no binding to p1 and
        // so reads as not collapsed.
        state.setProjectBindingsByAgent({{QStringLiteral("writer"), {AgentProjectBinding{"writer", "p1", true}}}});

        QCOMPARE(state.selectedSessionId("writer"), ChatSessionCoding::uuidText(chat));
        QCOMPARE(state.selectedSessionId("main"), QString());
        QVERIFY(state.isUnread(chat.toString()));
        QVERIFY(!state.isUnread(QUuid::createUuid().toString()));
        // Text that is no UUID gives false and not an error.
        QVERIFY(!state.isUnread("not a uuid"));
        QCOMPARE(state.agentName("writer"), QStringLiteral("Writer"));
        // An unknown agent is shown by its id, whereas an unknown project below gives an empty
        // name.
        QCOMPARE(state.agentName("ghost"), QStringLiteral("ghost"));
        QCOMPARE(state.projectDisplayName("p1"), QStringLiteral("Docs"));
        QCOMPARE(state.projectDisplayName("p2"), QString());
        QVERIFY(state.isProjectCollapsed("writer", "p1"));
        QVERIFY(!state.isProjectCollapsed("main", "p1"));
    }

    void viewModelListsTheStoresChats()
    {
        TestHome home;
        SessionNavigationViewModel viewModel;
        viewModel.chatSessionStore()->saveSession(SessionFixtures::session("main", "Listed"));
        // Read straight after the save: the list has the chat without waiting for the event loop.
        QCOMPARE(viewModel.sessionList()->rowCount(), 1);
        QCOMPARE(viewModel.sessionList()->index(0, 0).data(ChatSessionListModel::TitleRole).toString(),
                 QStringLiteral("Listed"));
    }

    void releasedViewModelSendsNothingMore()
    {
        TestHome home;
        auto *state = new SessionNavigationState;
        // A QPointer turns null when its object is deleted, which shows below that the view model
        // took ownership of the state passed to it.
        QPointer<SessionNavigationState> watched(state);
        auto viewModel = std::make_unique<SessionNavigationViewModel>(state);
        state->setSelectedAgentId(QStringLiteral("writer")); // its notice is still queued
        viewModel.reset();
        QVERIFY(watched.isNull()); // the state went with its owner
        PendingEvents::runChains(); // the queued notice finds no receiver and does nothing
    }
};

QTEST_GUILESS_MAIN(tst_SessionNavigation)
#include "tst_SessionNavigation.moc"
