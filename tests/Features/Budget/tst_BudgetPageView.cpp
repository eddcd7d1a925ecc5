/*
 * Loads the dashboard's detail view from QML into a real window and works the budget tab through
 * its items, looked up by object name. Selecting the tab brings up the page and starts a refresh;
 * the case waits for the snapshot, presses delete on the rule, confirms, and follows the change
 * through the mirror, the visible items and the saved file.
 */
#include "DashboardHarness.h"
#include "QuickItemSearch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

// The budget tab as the window shows it: the page refreshes when shown, and the
// rules list deletes through its confirmation.
class tst_BudgetPageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheGlobalRuleAndDeletesItThroughTheConfirmation()
    {
        DashboardHarness harness;
        DashboardViewModel &vm = harness.build();
        harness.window.budgets->service()->setNotifier(nullptr);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Dashboard\nDetailContentView { width: 900; height: 700 }",
                          QUrl(u"qrc:/tst_BudgetPageView.qml"_s));
        // The view gets its view models as initial properties, so they are set before its bindings
        // are first evaluated.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{u"dashboard"_s, QVariant::fromValue(&vm)},
             {u"windowState"_s, QVariant::fromValue(harness.window.windowState)},
             {u"agentSettings"_s, QVariant::fromValue(harness.window.selectedAgent->editor())},
             {u"pages"_s, QVariant::fromValue(&harness.buildPages())}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *root = qobject_cast<QQuickItem *>(view.get());
        // Sets the visual parent only; the unique pointer still owns the view.
        root->setParentItem(window.contentItem());
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        vm.selectTab(DashboardTab::Budget);
        QTRY_VERIFY(findItem(root, u"budgetTabView"_s));
        // The refresh ends asynchronously, so both its result and the end of loading are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(harness.window.budgets->snapshots().size() == 1 && !harness.window.budgets->isLoading(), 30000);
        QTRY_VERIFY(findItem(root, u"globalGauge"_s)->isVisible());
        QVERIFY(!findItem(root, u"agentBudgetListSection"_s)->isVisible());
        QVERIFY(!findItem(root, u"noRulesText"_s)->isVisible());

        QQuickItem *deleteButton = findItem(root, u"deleteRuleButton"_s);
        QVERIFY(deleteButton);
        // Emits the button's signal directly, so no mouse position or layout is involved.
        QMetaObject::invokeMethod(deleteButton, "clicked");
        // Searched through the object tree, since a popup is not a child item of the section that
        // declares it.
        QObject *dialog = findItem(root, u"budgetRulesSection"_s)->findChild<QObject *>(u"deleteRuleDialog"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("message").toString(), u"Remove the budget rule for \"Global\"?"_s);
        QMetaObject::invokeMethod(dialog, "confirmed");

        // Checked without waiting: the mirror changes within the confirmation, while the overview
        // below follows once the refresh has replaced the snapshots.
        QVERIFY(harness.window.budgets->rules().isEmpty());
        QTRY_VERIFY(findItem(root, u"noRulesText"_s)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!harness.window.budgets->isLoading(), 30000);
        QTRY_VERIFY(findItem(root, u"noGlobalRuleText"_s)->isVisible());
        QVERIFY(BudgetConfig::read(harness.home.readFile(u".orvane/budgets.json"_s))->config.rules.isEmpty());
    }
};

QTEST_MAIN(tst_BudgetPageView)
#include "tst_BudgetPageView.moc"
