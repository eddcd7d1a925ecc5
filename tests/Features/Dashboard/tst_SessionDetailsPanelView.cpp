/*
 * Folds, unfolds and clears the session details panel with simulated mouse clicks, then checks the
 * visible items, the panel model and QSettings. A Host fills the chat of "main" with two messages,
 * makes the model from the harness window's sources and shows the QML panel with that model as an
 * initial property. The expanded state lives in QSettings under expandedKey, so a test that needs
 * a certain state writes the key before build(). init() and cleanup() remove the key, which keeps
 * one test's folding out of the next.
 */
#include "HarnessViewHost.h"

#include "Features/Dashboard/SessionDetails/SessionActivityListModel.h"
#include "Features/Dashboard/SessionDetails/SessionDetailsPanelModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"
#include "QuickItemSearch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <functional>

// The session details panel as a host places it: its handle folds it to the
// rail and back, a rail tab opens that tab, and the clear buttons empty the chat.
class tst_SessionDetailsPanelView : public QObject
{
    Q_OBJECT

private:
    struct Host : HarnessViewHost
    {
        // Owned here while the view holds a bare pointer to it. Members of this struct are
        // destroyed before those of the base, view among them, so without the reset in the
        // destructor the view would outlive its model.
        std::unique_ptr<SessionDetailsPanelModel> model;
        // Changes what the panel reads before it is made.
        std::function<void(SessionDetailsPanelModel::Sources &)> prepare;

        // The view goes before the model it reads.
        ~Host() { view.reset(); }

        // The order counts: the sources come from a window that is already built, prepare may then
        // swap some of them, and only after that is the model made from the result. The return
        // value is null when the view could not be shown, so tests check it first.
        QQuickItem *build()
        {
            harness.build();
            SessionDetailsPanelModel::Sources sources = sessionDetailsSources(harness.window);
            if (prepare)
                prepare(sources);
            // The tests rely on these two messages: the activity list must have 2 rows and
            // messageCount() must be 2 before a clear.
            harness.chat().setMessages(QStringLiteral("main"),
                                       {DashboardHarness::user(QStringLiteral("hello")),
                                        DashboardHarness::reply(QStringLiteral("hi"))});
            model = std::make_unique<SessionDetailsPanelModel>(sources);
            return show("import Zorvath.Features.Dashboard\nSessionDetailsPanel { x: 500; height: 600 }",
                        {{QStringLiteral("panel"), QVariant::fromValue(model.get())}});
        }

        // Reads the model back from the view's own property, so the tests look at the object the
        // QML is really bound to.
        SessionDetailsPanelModel *panel() const
        {
            return view->property("panel").value<SessionDetailsPanelModel *>();
        }
        // Clicks the middle of a visible item.
        bool click(const char *name)
        {
            // A missing or hidden item gives false, so the caller's QVERIFY fails there instead of
            // a click landing on whatever else lies at that point.
            QQuickItem *item = find(name);
            if (!item || !item->isVisible())
                return false;
            // Mouse events take window coordinates, so the item's centre is mapped to the scene:
            // an item of 40 by 20 at (500, 100) is clicked at (520, 110).
            QTest::mouseClick(&window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            return true;
        }
    };

private Q_SLOTS:
    // With the key removed the panel comes up in its default state, which the first test expects
    // to be expanded.
    void init() { QSettings().remove(QLatin1String(SessionDetailsPanelModel::expandedKey)); }
    void cleanup() { init(); }

    void handleFoldsToTheRailAndRailTabsOpenTheirTab()
    {
        Host host;
        QQuickItem *view = host.build();
        QVERIFY(view);
        QVERIFY(host.find("sessionDetailsExpanded")->isVisible());
        QTRY_COMPARE(view->width(), 300.0);

        QVERIFY(host.click("sessionDetailsHandle"));
        QTRY_VERIFY(host.find("sessionDetailsRail")->isVisible());
        QVERIFY(!host.find("sessionDetailsExpanded")->isVisible());
        QTRY_COMPARE(view->width(), 52.0);
        QCOMPARE(QSettings().value(QLatin1String(SessionDetailsPanelModel::expandedKey)).toBool(), false);

        // Selects the other tab first, so that the click on the rail below has a change to make.
        host.panel()->setTab(SessionDetailsPanelModel::Details);
        QQuickItem *rail = host.find("sessionDetailsRail");
        // The second rail tab is the activity tab.
        QQuickItem *logsTab = nullptr;
        // The tab buttons sit two levels below the rail. isValid() is needed because an item
        // without a "tab" property would give 0 from toInt(), which could pass for a tab.
        for (QQuickItem *column : rail->childItems()) {
            for (QQuickItem *button : column->childItems()) {
                if (button->property("tab").isValid() && button->property("tab").toInt() == SessionDetailsPanelModel::Logs)
                    logsTab = button;
            }
        }
        QVERIFY(logsTab);
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          logsTab->mapToScene(QPointF(logsTab->width() / 2, logsTab->height() / 2)).toPoint());
        // One click on a rail tab must do both things: unfold the panel and select that tab.
        QTRY_VERIFY(host.panel()->expanded());
        QCOMPARE(host.panel()->tab(), SessionDetailsPanelModel::Logs);
        QTRY_COMPARE(host.panel()->activity()->rowCount(), 2);
        QVERIFY(!host.find("sessionDetailsActivityEmpty")->isVisible());
    }

    // The skills part shows one state at a time: loading while the first list
    // is read, then "no skills" once the core has listed none.
    void skillsShowLoadingThenEmptyNeverBoth()
    {
        QSettings().setValue(QLatin1String(SessionDetailsPanelModel::expandedKey), true);
        // Captured by reference in the command below, so it is declared before the operations, the
        // view model and the host and is destroyed after them.
        QTimer listed;
        listed.setSingleShot(true);
        CoreCommandOperations operations;
        operations.runCommand = [&listed](QString command, double) -> QCoro::Task<ShellResult> {
            // Armed here and fired by the test; awaiting the timer itself,
            // not its private signal, which the sanitizer flags.
            if (command.contains(QLatin1String("skills list"))) {
                // An hour is far longer than the test runs, so the list stays in its loading state
                // until the test restarts the timer itself. Commands other than the skills list
                // return an empty result at once.
                listed.start(std::chrono::hours(1));
                co_await listed;
            }
            co_return ShellResult{};
        };
        SkillsViewModel skills(std::move(operations));
        Host host;
        host.prepare = [&skills](SessionDetailsPanelModel::Sources &sources) { sources.skills = &skills; };
        QVERIFY(host.build());
        QTRY_VERIFY(skills.isLoadingSkills());
        QCOMPARE(host.find("sessionDetailsSkillsCount")->property("text").toString(),
                 I18n::t(QStringLiteral("dashboard.skills.loading")));
        QVERIFY(!host.find("sessionDetailsSkillsEmpty")->isVisible());
        // While the number is unknown the figure is a dash, not a 0 that would read as a finished
        // count.
        QCOMPARE(host.find("sessionDetailsSkillsFigure")->property("value").toString(), QStringLiteral("—"));

        // Restarting with 0 makes the timer fire on the next pass of the event loop. The waiting
        // command then resumes and returns an empty result, which counts as no skills.
        listed.start(0);
        QTRY_VERIFY(!skills.isLoadingSkills());
        QTRY_VERIFY(host.find("sessionDetailsSkillsEmpty")->isVisible());
        QCOMPARE(host.find("sessionDetailsSkillsCount")->property("text").toString(), QString());
    }

    // Each row pairs a folding state with the clear button shown in it, since click() refuses a
    // hidden one.
    void clearButtonsEmptyTheChat_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("button");
        QTest::newRow("expanded") << true << "sessionDetailsClear";
        QTest::newRow("rail") << false << "sessionDetailsClearRail";
    }
    void clearButtonsEmptyTheChat()
    {
        QFETCH(bool, expanded);
        QFETCH(QString, button);
        QSettings().setValue(QLatin1String(SessionDetailsPanelModel::expandedKey), expanded);
        Host host;
        QVERIFY(host.build());
        QCOMPARE(host.panel()->messageCount(), 2);
        QVERIFY(host.click(qPrintable(button)));
        QTRY_VERIFY(host.harness.chat().messages(QStringLiteral("main")).isEmpty());
        // Compared without waiting: once the chat is empty, the panel's count must already agree.
        QCOMPARE(host.panel()->messageCount(), 0);
    }
};

QTEST_MAIN(tst_SessionDetailsPanelView)
#include "tst_SessionDetailsPanelView.moc"
