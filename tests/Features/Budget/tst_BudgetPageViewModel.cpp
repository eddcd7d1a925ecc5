/*
 * Tests the page view model against a real BudgetService and a fake host that merely counts. A
 * rule action is expected to change the service first, then publish the rules and request a
 * refresh, once each. The sheets made by the page are watched through guarded pointers, because
 * the page owns them and deletes the previous one when it makes another.
 */
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Budget/ViewModels/AddBudgetRuleSheetModel.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"
#include "Features/Budget/ViewModels/EditBudgetRuleSheetModel.h"
#include "TestHome.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the refreshes and rule publications the page asked for.
struct FakeHost
{
    int refreshes = 0;
    int publications = 0;

    // The callbacks capture this, so the host must outlive the page; the cases declare it first,
    // which makes it the later one to be destroyed.
    BudgetPageOperations operations()
    {
        BudgetPageOperations ops;
        // A QCoro task starts running when called, so the count rises at once, and with no
        // suspension the refresh is complete on return.
        ops.refresh = [this]() -> QCoro::Task<> { ++refreshes; co_return; };
        ops.publishRules = [this] { ++publications; };
        ops.loadAgents = [] { return QList<AgentOption>{}; };
        return ops;
    }
};

} // namespace

// The budget page's actions over a real service in a temporary home.
class tst_BudgetPageViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ruleActionsPublishThenRefresh()
    {
        TestHome home;
        BudgetService service; // holds the default global rule
        service.setNotifier(nullptr);
        FakeHost host;
        BudgetPageViewModel page(&service, host.operations());

        page.toggleBudgetRule(u"global"_s);
        QVERIFY(!service.config().rules.first().enabled);
        QCOMPARE(host.publications, 1);
        QCOMPARE(host.refreshes, 1);

        page.deleteBudgetRule(u"global"_s);
        QVERIFY(service.config().rules.isEmpty());
        QCOMPARE(host.publications, 2);
        QCOMPARE(host.refreshes, 2);
    }

    void aNewSheetReplacesTheOneBefore()
    {
        TestHome home;
        BudgetService service;
        FakeHost host;
        BudgetPageViewModel page(&service, host.operations());

        QPointer<AddBudgetRuleSheetModel> first = page.makeAddBudgetRuleSheet();
        QVERIFY(first);
        QPointer<EditBudgetRuleSheetModel> second = page.makeEditBudgetRuleSheet(u"global"_s);
        QVERIFY(second);
        // Polls with the event loop running, so a deferred deletion of the old sheet can take
        // effect.
        QTRY_VERIFY(!first);

        // A rule the service does not hold opens nothing and keeps the open sheet.
        QVERIFY(!page.makeEditBudgetRuleSheet(u"missing"_s));
        QVERIFY(second);

        second->setLabel(u"Everything"_s);
        // Saving the sheet goes the same way as the page's own actions: one publication and one
        // refresh.
        second->save();
        QCOMPARE(service.config().rules.first().label, u"Everything"_s);
        QCOMPARE(host.publications, 1);
        QCOMPARE(host.refreshes, 1);
    }
};

QTEST_GUILESS_MAIN(tst_BudgetPageViewModel)
#include "tst_BudgetPageViewModel.moc"
