/*
 * Shows the dashboard's detail view in a real window over a temporary home and checks the Cron tab
 * by the items a user would see. Items are looked up by object name in the visual tree, while
 * state comes from the job list's view model, emitted clicks and typed keys. The tests share one
 * view and depend on their order: the first selects the tab, the second loads the three jobs that
 * the removal test counts, and the fourth opens the sheet that the fifth types into.
 */
#include "../Dashboard/DashboardHarness.h"

#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The jobs differ so that counts tell them apart. The first alone has a message and a conversation
// target, the second is disabled, and the third has neither target nor message. The schedule comes
// both as an object with a zone and as plain text.
const QString jobsOutput = uR"({"jobs": [
    {"id": "j1", "name": "Morning", "schedule": {"expr": "0 9 * * *", "tz": "UTC"}, "agentId": "main",
     "sessionTarget": "session:agent:main:8c1f2a60-7b9e-4c1d-a3f2-0e4b5c6d7e8f", "payload": {"message": "Hi"}},
    {"id": "j2", "name": "Sweep", "schedule": "*/5 * * * *", "sessionTarget": "main", "enabled": false},
    {"id": "j3", "name": "Bare", "schedule": "0 0 1 * *"}
]})"_s;

// Walks `childItems`, which also reaches delegates that have no object parent. Matches come parent
// first and in child order, so an index into the result can stand for a row. `isVisible` is false
// under a hidden ancestor, which keeps items of hidden pages out.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        collect(child, name, found);
    }
}

} // namespace

// The scheduled-jobs page on the dashboard's Cron tab, over the job list's states.
class tst_CronTabView : public QObject
{
    Q_OBJECT

    DashboardHarness m_harness;
    // Members are destroyed in reverse order: the view goes first, then its window and engine, and
    // last the harness whose view models the view is bound to.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_view;

    // Takes a new snapshot at each call, so the waiting macros see rows that appear or vanish
    // between two tries.
    QList<QQuickItem *> visible(const QString &name) const
    {
        QList<QQuickItem *> found;
        collect(m_window.contentItem(), name, found);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DashboardViewModel &vm = m_harness.build();
        m_engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&m_engine);
        component.setData("import Zorvath.Features.Dashboard\nDetailContentView { width: 900; height: 700 }",
                          QUrl(u"qrc:/tst_CronTabView.qml"_s));
        // `build()` has to come first, since the pages are made over its dashboard. `buildPages()`
        // also sets `m_harness.pages`, which the tests below go through. The created root belongs
        // to the caller, hence the smart pointer.
        m_view.reset(component.createWithInitialProperties(
            {{u"dashboard"_s, QVariant::fromValue(&vm)},
             {u"windowState"_s, QVariant::fromValue(m_harness.window.windowState)},
             {u"agentSettings"_s, QVariant::fromValue(m_harness.window.selectedAgent->editor())},
             {u"pages"_s, QVariant::fromValue(&m_harness.buildPages())}}));
        QVERIFY2(m_view, qPrintable(component.errorString()));
        // A root made from a component belongs to no window until it gets a visual parent; without
        // this line nothing would be shown or found.
        qobject_cast<QQuickItem *>(m_view.get())->setParentItem(m_window.contentItem());
        m_window.resize(900, 700);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void showingThePageLoadsAndAFailureOffersRetry()
    {
        CronJobsViewModel &jobs = *m_harness.pages->automationPage()->jobs();
        m_harness.vm().selectTab(DashboardTab::TasksLogs);
        QTRY_VERIFY(!visible(u"cronTabView"_s).isEmpty());
        // No core in this home: the load fails with nothing to list.
        QTRY_VERIFY_WITH_TIMEOUT(jobs.hasLoadedCronJobs() && !jobs.isLoadingCronJobs(), 30000);
        // A failed load still counts as loaded, so the page has to tell failure from an empty
        // list: one failure state, one action button and no job count.
        QTRY_COMPARE(visible(u"loadFailedState"_s).size(), 1);
        QCOMPARE(visible(u"stateActionButton"_s).size(), 1);
        QVERIFY(visible(u"jobCount"_s).isEmpty());
    }

    void jobsShowOneRowEachWithDividersBetween()
    {
        CronJobsViewModel &jobs = *m_harness.pages->automationPage()->jobs();
        // Feeds the list directly, without running a command. `beginLoad` has to accept before
        // `finishLoad` is given the output.
        QVERIFY(jobs.beginLoad());
        jobs.finishLoad(jobsOutput);
        QTRY_COMPARE(visible(u"cronJobRow"_s).size(), 3);
        // Dividers stand between rows, so three rows have two and the last row has none below it.
        QCOMPARE(visible(u"rowDivider"_s).size(), 2);
        QVERIFY(visible(u"loadFailedState"_s).isEmpty());
        QCOMPARE(visible(u"jobCount"_s).first()->property("text").toString(), u"(3)"_s);
        // Only the job with a conversation of its own offers to open it.
        const QList<QQuickItem *> openButtons = visible(u"openChatButton"_s);
        QCOMPARE(openButtons.size(), 1);
        // The row that carries the job's name is two levels above its button; another nesting in
        // the view would need another climb here.
        QCOMPARE(openButtons.first()->parentItem()->parentItem()->property("name").toString(), u"Morning"_s);
        QCOMPARE(visible(u"messagePreview"_s).size(), 1);
        QCOMPARE(visible(u"scheduleText"_s).at(1)->property("text").toString(), u"*/5 * * * *"_s);

        // A failed reload keeps the rows under the warning.
        QVERIFY(jobs.beginLoad());
        // Text that is not the job list counts as a failure, but the three rows loaded before must
        // survive it.
        jobs.finishLoad(u"Error: gateway down"_s);
        QTRY_COMPARE(visible(u"cronInlineWarning"_s).size(), 1);
        QCOMPARE(visible(u"cronJobRow"_s).size(), 3);
    }

    void removeAsksFirstAndCancelKeepsTheJob()
    {
        QQuickItem *remove = visible(u"removeButton"_s).first();
        QVERIFY(remove->isEnabled());
        // This emits the button's signal without a mouse event, and that would work on a disabled
        // button too. That is why `isEnabled` is checked separately.
        QMetaObject::invokeMethod(remove, "clicked");
        // The dialog is looked up through object ownership below the row, not through the visual
        // tree that `visible` searches.
        QObject *dialog = remove->parentItem()->parentItem()->findChild<QObject *>(u"removeConfirm"_s);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Closing the dialog is not a confirmation: the three jobs loaded by the earlier test are
        // all still there.
        QCOMPARE(m_harness.pages->automationPage()->jobs()->jobCount(), 3);
    }

    void addSheetOpensOnItsInitialValues()
    {
        // The sheet is left open at the end, because the next test types into it.
        m_harness.pages->automationPage()->presentAddCronJobSheet();
        QTRY_COMPARE(visible(u"timezoneField"_s).size(), 1);
        QCOMPARE(visible(u"timezoneField"_s).first()->property("text").toString(), u"Asia/Shanghai"_s);
        QCOMPARE(visible(u"nameField"_s).first()->property("text").toString(), QString());
        QVERIFY(!visible(u"addButton"_s).first()->isEnabled());
        QCOMPARE(visible(u"messagePlaceholder"_s).size(), 1);
    }

    // Typed as a person types: a refused expression keeps Add off with the
    // reason beside the field; a failed add keeps the sheet, the text and no chat.
    void addSheetChecksTheExpressionAndKeepsWhatWasTyped()
    {
        AddCronJobDraft &draft = *m_harness.pages->automationPage()->jobs()->addJobDraft();
        QTRY_COMPARE(visible(u"nameField"_s).size(), 1);
        type(u"nameField"_s, u"Digest"_s);
        type(u"scheduleField"_s, u"61 9 * *"_s);
        QCOMPARE(draft.schedule(), u"61 9 * *"_s);
        QQuickItem *add = visible(u"addButton"_s).first();
        // The name is filled in by now, so the schedule is what holds Add back.
        QVERIFY(!add->isEnabled());
        QTRY_COMPARE(visible(u"scheduleProblem"_s).size(), 1);
        // The text shown must be the draft's own reason, so that view and view model cannot
        // disagree.
        QCOMPARE(visible(u"scheduleProblem"_s).first()->property("text").toString(), draft.scheduleProblem());

        QQuickItem *schedule = visible(u"scheduleField"_s).first();
        // Typing adds to what the field holds. Without clearing it, the draft would get "61 9 * *0
        // 9 * * 1-5".
        schedule->setProperty("text", QString());
        type(u"scheduleField"_s, u"0 9 * * 1-5"_s);
        QTRY_VERIFY(visible(u"scheduleProblem"_s).isEmpty());
        // Waits for the button to be enabled before the emitted click, which would go through
        // either way.
        QTRY_VERIFY(add->isEnabled());

        // No core in this home, so the add fails.
        QMetaObject::invokeMethod(add, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(!draft.submitError().isEmpty(), 30000);
        QTRY_COMPARE(visible(u"submitError"_s).size(), 1);
        QVERIFY(draft.isPresented());
        QCOMPARE(visible(u"scheduleField"_s).first()->property("text").toString(), u"0 9 * * 1-5"_s);
        QCOMPARE(visible(u"nameField"_s).first()->property("text").toString(), u"Digest"_s);
        // `value` gives an empty list for an agent without an entry, so this holds whether or not
        // "main" is known.
        QVERIFY(m_harness.window.navigation->state()->sessionsByAgent().value(u"main"_s).isEmpty());
        draft.setIsPresented(false);
    }

private:
    // Key events sent to the window go to the item with active focus, so the field must have it
    // before the first key. The field has to be visible, and the text must be Latin-1 for
    // `toLatin1` to keep its characters.
    void type(const QString &field, const QString &text)
    {
        QQuickItem *item = visible(field).first();
        item->forceActiveFocus();
        QTRY_VERIFY(item->hasActiveFocus());
        for (const QChar character : text)
            QTest::keyClick(&m_window, character.toLatin1());
    }
};

QTEST_MAIN(tst_CronTabView)
#include "tst_CronTabView.moc"
