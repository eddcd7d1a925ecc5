/*
 * Runs the budget feature through the dashboard harness, from files in a temporary home to the
 * snapshots and the page contents. The first case seeds a sessions index and a budgets file,
 * loads, and then resets the agent; the second starts from the default rule and changes it through
 * the page. In both, the rules mirror and the snapshots live in the window's budgets object, and
 * the page reads from there. Files must be written before build().
 */
#include "DashboardHarness.h"
#include "StandInCli.h"

#include "Features/Budget/ViewModels/AgentBudgetListModel.h"
#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Two sessions of one agent, so the usage has to be summed. Each total is larger than input plus
// output (600 against 500, 200 against 150), which shows which figure is counted.
QByteArray sessionsIndex()
{
    const QJsonObject first{{u"sessionId"_s, u"s1"_s}, {u"inputTokens"_s, 300}, {u"outputTokens"_s, 200},
                            {u"totalTokens"_s, 600}, {u"updatedAt"_s, 1700000000000.0}};
    const QJsonObject second{{u"sessionId"_s, u"s2"_s}, {u"inputTokens"_s, 100}, {u"outputTokens"_s, 50},
                             {u"totalTokens"_s, 200}, {u"updatedAt"_s, 1700000100000.0}};
    return QJsonDocument(QJsonObject{{u"agent:writer:one"_s, first}, {u"agent:writer:two"_s, second}}).toJson();
}

// Both rules allow 1000 tokens and have a cost limit of 0, meaning no cost limit. They differ in
// scope and in the ratio at which the warning starts.
QByteArray budgets()
{
    return R"({"notifyOnOver":true,"notifyOnWarn":true,"rules":[
        {"costLimit":0,"enabled":true,"id":"global","label":"Global","scope":"global","tokenLimit":1000,"warnRatio":0.8},
        {"costLimit":0,"enabled":true,"id":"writer","label":"Writer","scope":"agent","tokenLimit":1000,"warnRatio":0.5}]})";
}

} // namespace

// A budget refresh over the stand-in core's sessions listing, then the budget page's agent reset.
class tst_BudgetEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshesAndResetsAnAgent()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/agents/writer/sessions/sessions.json"_s, sessionsIndex());
        h.home.writeFile(u".orvane/agents/writer/sessions/s1.jsonl"_s, "{}\n");
        h.home.writeFile(u".orvane/budgets.json"_s, budgets());
        h.build();
        BudgetPageViewModel &page = *h.buildPages().budgetPage();
        // Takes the notifier away, so the warnings this usage causes do not reach the desktop.
        h.window.budgets->service()->setNotifier(nullptr);
        QVERIFY(h.window.budgets->rules().isEmpty()); // the mirror fills on the first refresh

        QCoro::waitFor(h.window.budgets->load());
        QVERIFY(!h.window.budgets->isLoading());
        QCOMPARE(h.window.budgets->rules().size(), 2);
        const QList<BudgetSnapshot> &snapshots = h.window.budgets->snapshots();
        QCOMPARE(snapshots.size(), 2);
        // 600 + 200 = 800 from the totals, where input and output would give only 650. 800 of 1000
        // is exactly the global warn ratio of 0.8, and reaching it is enough for Warn.
        QCOMPARE(snapshots.at(0).tokensUsed, 800);
        QCOMPARE(snapshots.at(0).overallStatus, BudgetStatus::Warn);
        QCOMPARE(snapshots.at(1).id, u"writer"_s);
        QCOMPARE(snapshots.at(1).tokensUsed, 800);
        QCOMPARE(snapshots.at(1).inputTokens, 400);
        QCOMPARE(snapshots.at(1).outputTokens, 250);
        // The global snapshot is not a row of the agent list, so two snapshots leave one row.
        QCOMPARE(page.contents()->agentBudgets()->rowCount(), 1);
        QCOMPARE(page.contents()->globalUsedText(), u"800"_s);
        QVERIFY(page.contents()->hasRules());

        // The awaited task covers the deletion and the refresh after it, so the snapshots can be
        // checked without further waiting.
        QCoro::waitFor(page.resetAgentSession(u"writer"_s));
        QVERIFY(!QFile::exists(h.home.filePath(u".orvane/agents/writer/sessions/sessions.json"_s)));
        QVERIFY(!QFile::exists(h.home.filePath(u".orvane/agents/writer/sessions/s1.jsonl"_s)));
        QCOMPARE(h.window.budgets->snapshots().at(1).tokensUsed, 0);
        QCOMPARE(h.window.budgets->snapshots().at(1).overallStatus, BudgetStatus::Ok);
    }

    void ruleChangesMirrorAtOnceAndRefresh()
    {
        DashboardHarness h;
        h.build();
        BudgetPageViewModel &page = *h.buildPages().budgetPage();
        h.window.budgets->service()->setNotifier(nullptr);
        // No budgets file was seeded, so the service holds its default global rule. The toggle
        // disables that rule and copies the rules to the mirror before the refresh has finished.
        page.toggleBudgetRule(u"global"_s);
        QCOMPARE(h.window.budgets->rules().size(), 1);
        QVERIFY(page.isLoadingBudgets());
        QVERIFY(!h.window.budgets->rules().first().enabled);
        // The refresh runs on the event loop; its end must be awaited before the snapshots mean
        // anything.
        QTRY_VERIFY_WITH_TIMEOUT(!page.isLoadingBudgets(), 30000);
        QVERIFY(h.window.budgets->snapshots().isEmpty()); // a disabled rule has no snapshot

        page.deleteBudgetRule(u"global"_s);
        QVERIFY(h.window.budgets->rules().isEmpty());
        QVERIFY(!page.contents()->hasRules());
        QTRY_VERIFY_WITH_TIMEOUT(!h.window.budgets->isLoading(), 30000);
        // Reads the file back to show that the deletion was saved and not just mirrored in memory.
        QVERIFY(BudgetConfig::read(h.home.readFile(u".orvane/budgets.json"_s))->config.rules.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_BudgetEndToEnd)
#include "tst_BudgetEndToEnd.moc"
