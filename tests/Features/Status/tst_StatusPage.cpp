/*
 * Checks the status page's view models against a fake set of service operations, with no window
 * and no real service. A test pushes a service state, budgets or a sessions summary into the
 * models, calls the page's actions, and reads back its flags, texts and the fake's counters.
 * Agents take a longer path: the summary feeds the page's session model, and the two cards read
 * that model through proxies with their own order and limit. The number formatting is checked
 * directly.
 */
#include "Features/Status/Models/StatusNumberFormat.h"
#include "Features/Status/ViewModels/AgentSessionListModel.h"
#include "Features/Status/ViewModels/AgentSessionListProxyModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Localization/I18n.h"
#include "KeyedListModelCheck.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts what the page ran; the safe repair answers `offerEmergencyRepair`.
struct FakeDashboard
{
    // One counter for each operation, so a test can also show that an action did not run.
    int starts = 0, stops = 0, restarts = 0, safeRepairs = 0, forceRepairs = 0, cardLoads = 0, budgetLoads = 0;
    bool offerEmergencyRepair = false;

    // The lambdas capture this object by raw pointer, so the fake must outlive the page that holds
    // them; the tests declare it before the page for that reason. A QCoro task runs at once until
    // its first suspension and these bodies never suspend, so a counter is already raised when the
    // call returns.
    StatusPageOperations operations()
    {
        StatusPageOperations ops;
        ops.startService = [this]() -> QCoro::Task<> { ++starts; co_return; };
        ops.stopService = [this]() -> QCoro::Task<> { ++stops; co_return; };
        ops.restartService = [this]() -> QCoro::Task<> { ++restarts; co_return; };
        // The only operation with an answer: true means the repair did not help, and the page then
        // offers the emergency repair.
        ops.safeRepairService = [this]() -> QCoro::Task<bool> { ++safeRepairs; co_return offerEmergencyRepair; };
        ops.forceRepairService = [this]() -> QCoro::Task<> { ++forceRepairs; co_return; };
        ops.loadCards = [this]() -> QCoro::Task<> { ++cardLoads; co_return; };
        ops.loadBudgets = [this]() -> QCoro::Task<> { ++budgetLoads; co_return; };
        return ops;
    }
};

// The `id` is random on each call, so tests tell agents apart by `agentId` alone.
AgentSessionInfo agent(const QString &id, qint64 totalTokens)
{
    AgentSessionInfo info;
    info.id = QUuid::createUuid();
    info.agentId = id;
    info.totalTokens = totalTokens;
    return info;
}

// Reads through the plain model interface, so the same helper serves the source model and the
// proxies and gives the ids in the order a view would show them.
QStringList agentIds(const QAbstractItemModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(AgentSessionListModel::AgentIdRole).toString());
    return ids;
}

// Sets just the scope and the costs; a test that needs tokens or statuses fills them in
// afterwards.
BudgetSnapshot snapshot(BudgetScope scope, double estimatedCost, double costLimit)
{
    BudgetSnapshot result;
    result.scope = scope;
    result.estimatedCost = estimatedCost;
    result.costLimit = costLimit;
    return result;
}

// The summary's agents, one row each; the text rides on the model name.
KeyedListModelProbe summaryAgents(QObject *owner)
{
    // The lambda below keeps a raw pointer to this summary, so the probe may be used only while
    // `owner` lives.
    auto *summary = new StatusSummaryViewModel(owner);
    auto *model = new AgentSessionListModel(summary, owner);
    return {model,
            [summary](const QList<KeyedRow> &rows) {
                SessionsSummary sessions;
                for (const KeyedRow &row : rows) {
                    // A row that keeps its key still arrives with a new random `id` on each
                    // refresh, so rows can be matched only by the agent id, which is the key role
                    // handed over below.
                    AgentSessionInfo info = agent(row.key, 1);
                    info.model = row.text;
                    sessions.agents.append(info);
                }
                summary->setSessionsSummary(sessions);
            },
            AgentSessionListModel::AgentIdRole, AgentSessionListModel::ModelRole};
}

} // namespace

// Each slot that needs a page builds its own summary, fake and page, so no count or dialog state
// carries over from one test to the next.
class tst_StatusPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Start is open from Stopped and Error, stop only from Running, and the safe repair from every
    // state. Being busy overrides all of them, as the last two rows show for states that would
    // otherwise allow an action.
    void controls_data()
    {
        QTest::addColumn<ServiceStatus>("status");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canStart");
        QTest::addColumn<bool>("canStop");
        QTest::addColumn<bool>("canSafeRepair");
        QTest::newRow("stopped") << ServiceStatus::Stopped << false << true << false << true;
        QTest::newRow("error") << ServiceStatus::Error << false << true << false << true;
        QTest::newRow("running") << ServiceStatus::Running << false << false << true << true;
        QTest::newRow("starting") << ServiceStatus::Starting << false << false << false << true;
        QTest::newRow("stopping") << ServiceStatus::Stopping << false << false << false << true;
        QTest::newRow("unknown") << ServiceStatus::Unknown << false << false << false << true;
        QTest::newRow("running while busy") << ServiceStatus::Running << true << false << false << false;
        QTest::newRow("stopped while busy") << ServiceStatus::Stopped << true << false << false << false;
    }

    // Compares the flags first and then calls the actions, so the flags are read before an action
    // could change anything.
    void controls()
    {
        QFETCH(ServiceStatus, status);
        QFETCH(bool, busy);
        QFETCH(bool, canStart);
        QFETCH(bool, canStop);
        QFETCH(bool, canSafeRepair);
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        // The three null arguments are parts these tests do without; the summary and the
        // operations are enough.
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        // The arguments are the state, the port, the uptime in seconds and the version.
        page.setServiceState(status, 18789, 0, QString());
        page.setPerformingAction(busy);
        QCOMPARE(page.canStart(), canStart);
        QCOMPARE(page.canStop(), canStop);
        // Restart has no column of its own: it must be open exactly when stop is.
        QCOMPARE(page.canRestart(), canStop);
        QCOMPARE(page.canSafeRepair(), canSafeRepair);

        // A control that is off runs nothing, whatever calls it.
        page.startService();
        // In the "running" row both this and the restart must run. The fake stop ends at once and
        // reports no new state, so the page is still Running and no longer busy when the restart
        // is asked for.
        page.stopService();
        page.restartService();
        QCOMPARE(dashboard.starts, canStart ? 1 : 0);
        QCOMPARE(dashboard.stops, canStop ? 1 : 0);
        QCOMPARE(dashboard.restarts, canStop ? 1 : 0);
    }

    // The flag is the answer of the safe repair: false ends the flow there, true leads on to a
    // second question.
    void safeRepairConfirmation_data()
    {
        QTest::addColumn<bool>("offerEmergencyRepair");
        QTest::newRow("repaired or deferred") << false;
        QTest::newRow("could not repair") << true;
    }

    // Walks the two questions in order. Asking for a repair only opens the first one; a repair
    // runs on its confirmation, and the forced repair needs a confirmation of its own.
    void safeRepairConfirmation()
    {
        QFETCH(bool, offerEmergencyRepair);
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        dashboard.offerEmergencyRepair = offerEmergencyRepair;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        page.setServiceState(ServiceStatus::Error, 18789, 0, QString());

        page.requestSafeRepair();
        QVERIFY(page.showSafeRepairConfirm());
        QCOMPARE(dashboard.safeRepairs, 0);
        page.confirmSafeRepair();
        QVERIFY(!page.showSafeRepairConfirm());
        QCOMPARE(dashboard.safeRepairs, 1);
        // The second question opens only on the answer true, and opening it must not start the
        // forced repair yet.
        QCOMPARE(page.showEmergencyRepairConfirm(), offerEmergencyRepair);
        QCOMPARE(dashboard.forceRepairs, 0);
        if (!offerEmergencyRepair)
            return;
        page.confirmEmergencyRepair();
        QVERIFY(!page.showEmergencyRepairConfirm());
        QCOMPARE(dashboard.forceRepairs, 1);
        // Still one: confirming the emergency repair does not run the safe repair again.
        QCOMPARE(dashboard.safeRepairs, 1);
    }

    // One cancel call serves both questions. No service state is set here, so asking for a repair
    // must also work in the page's initial state.
    void cancelRunsNoRepair()
    {
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        dashboard.offerEmergencyRepair = true;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        page.requestSafeRepair();
        page.cancelRepair();
        QVERIFY(!page.showSafeRepairConfirm());
        page.requestSafeRepair();
        page.confirmSafeRepair();
        QVERIFY(page.showEmergencyRepairConfirm());
        page.cancelRepair();
        QVERIFY(!page.showEmergencyRepairConfirm());
        // The one run comes from the second request, which was confirmed; the first was cancelled
        // before it ran anything.
        QCOMPARE(dashboard.safeRepairs, 1);
        QCOMPARE(dashboard.forceRepairs, 0);
    }

    // Each showing of the page loads the cards again while the service runs. The count of 2 also
    // shows that the change to Running loads nothing by itself, or it would be 3.
    void pageLoadsItsCardsOnlyWhileTheServiceRuns()
    {
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        page.setServiceState(ServiceStatus::Stopped, 18789, 0, QString());
        page.pageShown();
        QCOMPARE(dashboard.cardLoads, 0);
        page.setServiceState(ServiceStatus::Running, 18789, 12, QString());
        page.pageShown();
        page.pageShown();
        QCOMPARE(dashboard.cardLoads, 2);
    }

    // The expected labels come from the same translation lookup as the page's, so the comparison
    // does not depend on the language in use.
    void serviceCardTexts()
    {
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        // An uptime of 0 and an empty version count as unknown: their texts are empty, without
        // even a label.
        page.setServiceState(ServiceStatus::Running, 18789, 0, QString());
        QCOMPARE(page.portText(), I18n::t(u"dashboard.status.port"_s) + u"18789"_s);
        QVERIFY(page.uptimeText().isEmpty());
        QVERIFY(page.versionText().isEmpty());
        QCOMPARE(page.statusText(), I18n::t(u"dashboard.status.service.running"_s));

        // 27 * 3600 + 5 * 60 is 97500 seconds. The hours are not carried over into days, so the
        // text is "27h 5m" and not one day and three hours.
        page.setServiceState(ServiceStatus::Running, 18789, 27 * 3600 + 5 * 60, u"2026.3.1"_s);
        QCOMPARE(page.uptimeText(), I18n::t(u"dashboard.status.uptime"_s) + u"27h 5m"_s);
        QCOMPARE(page.versionText(), I18n::t(u"dashboard.status.version"_s) + u"2026.3.1"_s);

        // A stopped service shows no port or uptime even when the values are passed in, while its
        // version stays visible.
        page.setServiceState(ServiceStatus::Stopped, 18789, 100, u"2026.3.1"_s);
        QVERIFY(page.portText().isEmpty());
        QVERIFY(page.uptimeText().isEmpty());
        QVERIFY(!page.versionText().isEmpty());
    }

    // Costs are shown with two decimals, so 1.234 becomes $1.23. A limit of 0 means that there is
    // none and leaves the estimate alone; with both at 0 there is no text.
    void tokenCardReadsTheFirstGlobalBudget_data()
    {
        QTest::addColumn<double>("estimatedCost");
        QTest::addColumn<double>("costLimit");
        QTest::addColumn<QString>("costText");
        QTest::newRow("against a limit") << 1.234 << 5.0 << u"$1.23 / $5.00"_s;
        QTest::newRow("estimate only") << 0.5 << 0.0 << u"$0.50"_s;
        QTest::newRow("no cost") << 0.0 << 0.0 << QString();
    }

    void tokenCardReadsTheFirstGlobalBudget()
    {
        QFETCH(double, estimatedCost);
        QFETCH(double, costLimit);
        QFETCH(QString, costText);
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        BudgetSnapshot global = snapshot(BudgetScope::Global, estimatedCost, costLimit);
        // 13000 of 10000 tokens is a share of 1.3. The usage text shows the real numbers, but the
        // fraction for the bar must stop at 1.0.
        global.tokensUsed = 13000;
        global.tokenLimit = 10000;
        global.tokenPercent = 1.3;
        global.tokenStatus = BudgetStatus::Over;
        global.overallStatus = BudgetStatus::Over;
        // The agent budget comes first and a second global one last, each with other costs, so
        // picking by position or taking the last match would show the wrong amount.
        page.setBudgetSnapshots({snapshot(BudgetScope::Agent, 9, 9), global, snapshot(BudgetScope::Global, 7, 7)});

        QVERIFY(page.hasGlobalBudget());
        QCOMPARE(page.costText(), costText);
        // The label must be empty exactly when the cost text is, so no label stands alone.
        QCOMPARE(page.costLabel().isEmpty(), costText.isEmpty());
        QCOMPARE(page.budgetUsageText(), u"13.0K / 10.0K"_s);
        QCOMPARE(page.budgetFraction(), 1.0);
        QCOMPARE(page.overallSeverity(), StatusPageViewModel::Severity::Over);
        QCOMPARE(page.budgetStatusText(), u"Over Budget"_s);

        // Without a global budget the severity goes back to Ok; the Over of the earlier snapshots
        // must not linger.
        page.setBudgetSnapshots({snapshot(BudgetScope::Agent, 1, 1)});
        QVERIFY(!page.hasGlobalBudget());
        QCOMPARE(page.overallSeverity(), StatusPageViewModel::Severity::Ok);
    }

    // The unit is chosen before rounding: 999999 is below a million, so it is divided by 1000 and
    // 999.999 rounds to "1000.0K". Values below 1000 stay as they are, which includes every
    // negative one, such as -5000.
    void compactNumbers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("compact");
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("negative") << qint64(-5000) << u"-5000"_s;
        QTest::newRow("1000") << qint64(1000) << u"1.0K"_s;
        QTest::newRow("1500") << qint64(1500) << u"1.5K"_s;
        QTest::newRow("999999") << qint64(999999) << u"1000.0K"_s;
        QTest::newRow("1000000") << qint64(1000000) << u"1.0M"_s;
        QTest::newRow("2345678") << qint64(2345678) << u"2.3M"_s;
    }

    void compactNumbers()
    {
        QFETCH(qint64, value);
        QFETCH(QString, compact);
        QCOMPARE(StatusNumberFormat::formatCompact(value), compact);
    }

    // Checks the separators in a number with two full groups of three digits, and that zero gives
    // a digit and not an empty text.
    void groupedNumbers()
    {
        QCOMPARE(StatusNumberFormat::formatNumber(1234567), u"1,234,567"_s);
        QCOMPARE(StatusNumberFormat::formatNumber(0), u"0"_s);
    }

    // Seven agents: the token card keeps the five with the most tokens, equal
    // totals in the summary's order; the sessions card keeps the summary's order.
    void agentLists()
    {
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        AgentSessionListProxyModel sessionsCard;
        AgentSessionListProxyModel tokenCard;
        // The testers check the model rules on every change and report a breach as a test failure.
        // Those on the proxies are attached before the source is set, so they also watch that step
        // and the changes of order and limit.
        QAbstractItemModelTester sourceTester(page.agentSessions(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester sessionsTester(&sessionsCard, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester tokenTester(&tokenCard, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sessionsCard.setSourceModel(page.agentSessions());
        tokenCard.setSourceModel(page.agentSessions());
        // Order and limit are set while the model is still empty, so the list below comes from
        // proxies that followed an update.
        tokenCard.setOrder(AgentSessionListProxyModel::Order::MostTokens);
        tokenCard.setLimit(5);

        SessionsSummary value;
        value.agents = {agent(u"a"_s, 10), agent(u"b"_s, 70), agent(u"c"_s, 30), agent(u"d"_s, 70),
                        agent(u"e"_s, 5), agent(u"f"_s, 30), agent(u"g"_s, 1)};
        summary.setSessionsSummary(value);

        QCOMPARE(agentIds(sessionsCard), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}));
        // By tokens: b and d have 70, c and f 30, a 10. The limit of five then cuts off e with 5
        // and g with 1. Within each pair the agent that comes first in the summary stays first.
        QCOMPARE(agentIds(tokenCard), (QStringList{u"b"_s, u"d"_s, u"c"_s, u"f"_s, u"a"_s}));
        QCOMPARE(tokenCard.count(), 5);
        QCOMPARE(page.agentSessions()->index(1).data(AgentSessionListModel::TotalTokensTextRole).toString(), u"70"_s);

        // A summary that is gone must empty both cards instead of leaving the last agents on show.
        summary.setSessionsSummary(std::nullopt);
        QCOMPARE(sessionsCard.count(), 0);
        QCOMPARE(tokenCard.count(), 0);
    }

    void lastActiveTimeIsShownOnlyWhenKnown()
    {
        StatusSummaryViewModel summary;
        FakeDashboard dashboard;
        StatusPageViewModel page(&summary, nullptr, nullptr, nullptr, dashboard.operations());
        SessionsSummary value;
        AgentSessionInfo active = agent(u"main"_s, 1);
        // Built in local time and expected back in local time, so the text is the same in every
        // time zone.
        active.lastActiveAt = QDateTime(QDate(2026, 3, 7), QTime(14, 5), Qt::LocalTime);
        value.agents = {active, agent(u"idle"_s, 1)};
        summary.setSessionsSummary(value);
        QCOMPARE(page.agentSessions()->index(0).data(AgentSessionListModel::LastActiveTextRole).toString(), u"03-07 14:05"_s);
        QVERIFY(page.agentSessions()->index(1).data(AgentSessionListModel::LastActiveTextRole).toString().isEmpty());
    }

    // One row for each model under the shared check; another keyed list joins by adding its
    // factory here.
    void keyedRefreshes_data()
    {
        QTest::addColumn<KeyedListModelFactory>("factory");
        QTest::newRow("agent sessions") << KeyedListModelFactory(summaryAgents);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // Lives on the stack until the check has returned, which keeps the pointers inside the
        // probe valid for all of its refreshes.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }
};

QTEST_GUILESS_MAIN(tst_StatusPage)
#include "tst_StatusPage.moc"
