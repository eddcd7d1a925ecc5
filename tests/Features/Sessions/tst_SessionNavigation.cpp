#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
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
        QTest::newRow("nothing stored") << QVariant() << ChatSessionListFilter::active;
        QTest::newRow("archived") << QVariant("archived") << ChatSessionListFilter::archived;
        QTest::newRow("all") << QVariant("all") << ChatSessionListFilter::all;
        QTest::newRow("capital first letter") << QVariant("Archived") << ChatSessionListFilter::active;
        QTest::newRow("all capitals") << QVariant("ARCHIVED") << ChatSessionListFilter::active;
    }
    void listFilterFromUserDefaults()
    {
        QFETCH(QVariant, stored);
        QFETCH(ChatSessionListFilter, expected);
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
        connect(&viewModel, &SessionNavigationViewModel::changed, this, [&] { seen.append(state->selectedAgentId()); });

        state->setSelectedAgentId(QStringLiteral("writer"));
        state->setSelectedAgentId(QStringLiteral("writer")); // no change, no notice
        QVERIFY(seen.isEmpty()); // delivered on a later pass of the event loop
        QTRY_COMPARE(seen, QStringList{"writer"});

        viewModel.chatSessionStore()->saveSession(SessionFixtures::session("main"));
        QTRY_COMPARE(seen.size(), 2);
        QTest::qWait(10);
        QCOMPARE(seen.size(), 2);
    }

    void releasedViewModelSendsNothingMore()
    {
        TestHome home;
        auto *state = new SessionNavigationState;
        QPointer<SessionNavigationState> watched(state);
        auto viewModel = std::make_unique<SessionNavigationViewModel>(state);
        state->setSelectedAgentId(QStringLiteral("writer")); // its notice is still queued
        viewModel.reset();
        QVERIFY(watched.isNull()); // the state went with its owner
        QTest::qWait(10);          // the queued notice finds no receiver and does nothing
    }
};

QTEST_GUILESS_MAIN(tst_SessionNavigation)
#include "tst_SessionNavigation.moc"
