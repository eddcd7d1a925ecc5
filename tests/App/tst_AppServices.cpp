/*
 * Builds the app's services over a test home and checks how they work together: saving, page
 * creation, the start's core check, the upgrade and the uninstall. Most cases prepare files in the
 * home, start an action and await its task through wait(), which keeps the event loop turning.
 * Results are then read from the shared objects the services hand out, or from the files on disk.
 * Where the moment counts, the state is read before the event loop turns or from inside a running
 * uninstaller.
 */
#include "Core/Install/SystemEnvironment.h"
#include "App/AppServices.h"
#include "App/InitialViewModel.h"
#include "App/StartupCoreCheck.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Budget/Models/BudgetConfig.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

namespace {

// A store whose file cannot be written: what is in its place (a folder where
// the file goes, a file where its folder goes) fails every write, also as root.
struct FailingStore
{
    // What stands in the way must be of the other kind than what the store needs there: a folder
    // in place of budgets.json, a file in place of the .sessions folder.
    QString blocker;          // relative to the home
    bool blockerIsFolder = false;
    // Changes the store's state a first, second and third time.
    std::function<void(AppServices &, int)> change;
    // Whether the file on disk holds the first two changes and the third.
    std::function<bool(const TestHome &)> holdsEveryChange;
};

// One fixed id, so the three saves concern the same chat and the check can work out its file name.
const QUuid chatId = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));

// Content that does not parse gives an empty object, whose values compare unequal to the expected
// ones, so a caller can poll until the file is complete.
QJsonObject fileObject(const TestHome &home, const QString &relativePath)
{
    return QJsonDocument::fromJson(home.readFile(relativePath)).object();
}

} // namespace

// Lets the test data table hold a FailingStore in a column and QFETCH take it out again.
Q_DECLARE_METATYPE(FailingStore)

class tst_AppServices : public QObject
{
    Q_OBJECT

private:
    // Runs a task to its end while the event loop keeps turning, and drops its result, so tasks of
    // differing result types fit. The small coroutine takes the task over and sets the flag once
    // it has finished; a task that finishes at once has set it before the polling starts.
    template<class Task>
    static void wait(Task &&task)
    {
        bool done = false;
        // The lambda captures nothing and gets both values as parameters: these live as long as
        // the coroutine, while the lambda object itself is gone after this statement.
        [](Task t, bool &flag) -> QCoro::Task<void> {
            co_await std::move(t);
            flag = true;
        }(std::forward<Task>(task), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    }

private Q_SLOTS:
    void aFailedSaveIsShownOnceAndTheKeptStateLandsLater_data()
    {
        QTest::addColumn<FailingStore>("store");
        // Each step changes a different setting, so a last save that carried just its own change
        // would fail the check. The third step relies on a first rule that exists and is enabled,
        // since toggling must leave it disabled.
        QTest::newRow("budgets") << FailingStore{
            QStringLiteral(".orvane/budgets.json"), true,
            [](AppServices &services, int step) {
                BudgetService *budgets = services.dashboardWindow().budgets->service();
                if (step == 0)
                    budgets->setNotifyOnWarn(false);
                else if (step == 1)
                    budgets->setNotifyOnOver(false);
                else
                    budgets->toggleRule(budgets->config().rules.constFirst().id);
            },
            [](const TestHome &home) {
                const auto read = BudgetConfig::read(home.readFile(QStringLiteral(".orvane/budgets.json")));
                return read && !read->config.notifyOnWarn && !read->config.notifyOnOver
                       && !read->config.rules.constFirst().enabled;
            }};
        // Each step saves the whole chat: the title tells which save landed, and the pin is set
        // from the second step on. The index beside the chat's file must have followed too.
        QTest::newRow("chats") << FailingStore{
            QStringLiteral(".orvane/workspace/.sessions"), false,
            [](AppServices &services, int step) {
                ChatSession chat;
                chat.id = chatId;
                chat.agentId = QStringLiteral("main");
                chat.title = QStringLiteral("Title %1").arg(step);
                chat.isPinned = step >= 1;
                services.dashboardWindow().navigation->chatSessionStore()->saveSession(chat);
            },
            [](const TestHome &home) {
                const QJsonObject saved =
                    fileObject(home, QStringLiteral(".orvane/workspace/.sessions/") + ChatSessionDisk::sessionFileName(chatId));
                return saved.value(QStringLiteral("title")) == QStringLiteral("Title 2")
                       && saved.value(QStringLiteral("isPinned")).toBool()
                       && home.readFile(QStringLiteral(".orvane/workspace/.sessions/index.json")).contains("Title 2");
            }};
        QTest::newRow("replies under way") << FailingStore{
            QStringLiteral(".local/share/Zorvath/chat-sessions"), false,
            [](AppServices &services, int step) {
                InFlightRunStore *runs = services.dashboardWindow().chat->inFlightRuns();
                // Set before each write, so that a failing write already works with the short
                // delay.
                runs->setRetryDelays({20});
                QList<PersistedInFlightRun> records;
                // Each step writes one record more than the last: step 0 writes run-0, step 2
                // writes run-0 to run-2. Finding run-2 on disk therefore shows that the third list
                // landed.
                for (int i = 0; i <= step; ++i)
                    records.append({QStringLiteral("run-%1").arg(i), true, QStringLiteral("agent:main:s"),
                                    QUuid::createUuid(), chatId, QStringLiteral("main"), std::nullopt,
                                    QDateTime::fromSecsSinceEpoch(1'700'000'000)});
                runs->write(records);
            },
            [](const TestHome &home) {
                return home.readFile(QStringLiteral(".local/share/Zorvath/chat-sessions/in-flight-runs.json")).contains("run-2");
            }};
    }

    // The window says so once while the store keeps failing, the state stays
    // in memory, and once the store can be written its next save holds every change.
    void aFailedSaveIsShownOnceAndTheKeptStateLandsLater()
    {
        QFETCH(FailingStore, store);
        // Declared before the services, so it is destroyed after them and the home is there for as
        // long as they are.
        TestHome home;
        AppServices services;
        DashboardViewModel *window = services.dashboardViewModel();
        const QString blocker = home.filePath(store.blocker);
        // Making the services may have put a file or a folder here already; both are cleared
        // before the obstacle goes in.
        QFile::remove(blocker);
        QDir(blocker).removeRecursively();
        QVERIFY(store.blockerIsFolder ? QDir().mkpath(blocker) : !home.writeFile(store.blocker, "in the way").isEmpty());

        QSignalSpy toasts(window, &DashboardViewModel::toastsChanged);
        store.change(services, 0);
        // The failure may be reported after the change has returned, so the error is polled for.
        QTRY_VERIFY(window->showError());
        QVERIFY2(window->errorMessage().contains(QStringLiteral("Free some disk space")), qPrintable(window->errorMessage()));
        // The count after the first failure is the mark: the second failed save must not raise it.
        const int shown = toasts.count();
        store.change(services, 1);
        // A chat's failure comes back from the writer's thread as an event.
        services.dashboardWindow().navigation->chatSessionStore()->waitForPendingWrites();
        QCoreApplication::processEvents();
        QCOMPARE(toasts.count(), shown);

        QVERIFY(store.blockerIsFolder ? QDir(blocker).removeRecursively() : QFile::remove(blocker));
        // The first two changes failed to reach the disk, so this save must bring them along from
        // memory.
        store.change(services, 2);
        QTRY_VERIFY(store.holdsEveryChange(home));
    }

    // A start builds no page view model; each is built when first asked for,
    // once, and a page that shows another page's data shares that page's.
    void pagesAreBuiltWhenFirstAskedFor()
    {
        TestHome home;
        AppServices services;
        DashboardPages *pages = services.dashboardPages();
        // Page view models are direct children of the pages object, so having no children means
        // that none was built.
        QVERIFY(pages->findChildren<QObject *>(Qt::FindDirectChildrenOnly).isEmpty());

        StatusPageViewModel *status = pages->statusPage();
        QVERIFY(status);
        QCOMPARE(pages->statusPage(), status);
        // Asking for the status page has built the cron page's model as well, since it shows that
        // page's data. The automation page must then return this same object and not make a second
        // one.
        QCOMPARE(pages->findChildren<CronPageViewModel *>().size(), 1);
        QCOMPARE(pages->findChildren<CronPageViewModel *>().constFirst(), pages->automationPage());
        QVERIFY(pages->findChildren<PluginsPageViewModel *>().isEmpty());
        // The form reads the presets the dashboard already kept in step.
        QCOMPARE(&pages->settingsForm()->presetManager(), services.dashboardWindow().presets.get());
    }

    // A page built while the window is busy shows it busy from the start.
    void aPageBuiltMidActionStartsBusy()
    {
        TestHome home;
        AppServices services;
        services.dashboardViewModel()->setIsPerformingAction(true);
        QVERIFY(services.dashboardPages()->modelsPage()->isPerformingAction());
        QVERIFY(services.dashboardPages()->settingsForm()->isPerformingAction());
        QVERIFY(services.dashboardPages()->automationPage()->isPerformingAction());
        // The pages exist by now, so this change has to reach them as it happens, not through the
        // value they took when built.
        services.dashboardViewModel()->setIsPerformingAction(false);
        QVERIFY(!services.dashboardPages()->modelsPage()->isPerformingAction());
        QVERIFY(!services.dashboardPages()->settingsForm()->isPerformingAction());
    }

    // Someone who listens to the services alone must hear of the environment's changes. The test
    // asks for at least two signals and not for a result, so it holds with or without Node on the
    // machine.
    void environmentChangesAreReannounced()
    {
        TestHome home;
        AppServices services;
        QSignalSpy changed(&services, &AppServices::changed);
        wait(services.systemEnvironment()->detectNode());
        QVERIFY(changed.count() >= 2); // checking on, checking off
    }

    // In a home without a core the check ends before it gets to the upgrade, so this launch's one
    // attempt is not used up.
    void startupCoreCheckStopsWithoutCore()
    {
        TestHome home;
        AppServices services;
        wait(services.ensureBundledCoreForInstalledOrvane());
        QVERIFY(!services.systemEnvironment()->hasOrvane());
        QVERIFY(!services.coreUpgradeCoordinator()->hasAttemptedThisLaunch());
    }

    // With the core where the app looks first and no gateway, the start's
    // check has ended when it is begun: it needs no turn of the event loop,
    // which does not run while the window is made, so the first frame shows
    // the route. A core that is not whole is not found, also at once.
    void startupCoreCheckEndsAtOnceWithTheCoreInPlace_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("found");
        QTest::newRow("whole core") << QString() << true;
        // The start script stays in place in this row and the next; a core that lacks one of its
        // folders must still count as not found.
        QTest::newRow("no built files") << QStringLiteral(".npm-global/lib/node_modules/orvane/dist") << false;
        QTest::newRow("no modules") << QStringLiteral(".npm-global/lib/node_modules/orvane/node_modules") << false;
    }

    void startupCoreCheckEndsAtOnceWithTheCoreInPlace()
    {
        QFETCH(QString, removed);
        QFETCH(bool, found);
        TestHome home;
        home.installFakeCore("{\"version\": \"1.2.3\"}");
        int freePort = 0;
        {
            // Port 0 lets the system pick a free port. The probe closes at the end of the block,
            // which leaves a port nobody listens on, so a gateway running on the test machine is
            // not mistaken for this home's.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            freePort = probe.serverPort();
        }
        home.writeFile(QStringLiteral(".orvane/orvane.json"),
                       QJsonDocument(QJsonObject{{QStringLiteral("gateway"),
                                                  QJsonObject{{QStringLiteral("port"), freePort}}}})
                           .toJson());
        // Done before the services are made, so they meet the damaged core from the start.
        if (!removed.isEmpty())
            QVERIFY(QDir(home.filePath(removed)).removeRecursively());
        AppServices services;
        StartupCoreCheck *check = services.startupCoreCheck();
        check->start();
        // No event loop has run since start(), so a check that had to wait for anything would
        // still be unfinished here.
        QVERIFY(check->isFinished());
        QCOMPARE(services.systemEnvironment()->hasOrvane(), found);
        QCOMPARE(QCoro::waitFor(check->result()), found);
        // The upgrade step is reached when a core was found and left out otherwise, so the flag
        // follows the same column.
        QCOMPARE(services.coreUpgradeCoordinator()->hasAttemptedThisLaunch(), found);
    }

    // Once the start's core check has run, the bundled-core check probes no
    // more but still reads the core's version; without one it probes itself.
    void bundledCoreCheckReusesTheStartsCheck_data()
    {
        QTest::addColumn<bool>("startCheckRan");
        QTest::newRow("after the start's check") << true;
        QTest::newRow("no check this start") << false;
    }

    void bundledCoreCheckReusesTheStartsCheck()
    {
        QFETCH(bool, startCheckRan);
        TestHome home;
        home.installFakeCore("{}");
        AppServices services;
        if (startCheckRan)
            wait(services.startupCoreCheck()->result());
        // Created after the start's check has ended, so it records just the probing done by the
        // call below: no signal if the check ran, some if it did not.
        QSignalSpy probes(services.systemEnvironment(), &SystemEnvironment::isCheckingChanged);
        wait(services.ensureBundledCoreForInstalledOrvane());
        QCOMPARE(probes.isEmpty(), startCheckRan);
        QVERIFY(services.systemEnvironment()->hasOrvane());
        QCOMPARE(services.orvaneService()->version(), QStringLiteral("1.2.3"));
    }

    void upgradeIsAttemptedOncePerLaunch()
    {
        TestHome home;
        AppServices services;
        OrvaneCoreUpgradeCoordinator *coordinator = services.coreUpgradeCoordinator();
        // No core is installed here, yet the call counts as this launch's attempt.
        wait(coordinator->ensureBundledCoreIsCurrent(false));
        QVERIFY(coordinator->hasAttemptedThisLaunch());
        const QString skipLine = QStringLiteral("Skipping core upgrade: already attempted once this launch");
        // The second unforced call ends at the guard and leaves one skip line, which the count
        // below relies on.
        wait(coordinator->ensureBundledCoreIsCurrent(false));
        QCOMPARE(coordinator->log().count(skipLine), 1);
        wait(coordinator->ensureBundledCoreIsCurrent(true)); // forced runs again, no skip line
        QCOMPARE(coordinator->log().count(skipLine), 1);
    }

    void uninstallThatRemovesTheCoreCompletes()
    {
        TestHome home;
        home.installFakeCore("{}");
        AppServices services;
        // The services learn of the fake core through this probe; without it there would be no
        // known core to uninstall.
        wait(services.systemEnvironment()->detectOrvane());
        QVERIFY(services.systemEnvironment()->hasOrvane());
        // Stands in for the real uninstaller. Removing the start script is enough for the core to
        // count as gone, though its package folder stays.
        services.setUninstaller([&home]() -> QCoro::Task<void> {
            QFile::remove(home.filePath(".npm-global/bin/orvane"));
            co_return;
        });
        InitialViewModel model;
        model.setServices(&services);
        wait(model.uninstall());
        QVERIFY(model.uninstallComplete());
        QVERIFY(!model.uninstallFailed());
        QVERIFY(!model.isUninstalling());

        // Another uninstall is not reported complete while it runs.
        std::optional<bool> completeWhileRunning;
        services.setUninstaller([&]() -> QCoro::Task<void> {
            completeWhileRunning = model.uninstallComplete();
            co_return;
        });
        wait(model.uninstall());
        // The optional tells an uninstaller that did not run, which leaves it empty, from one that
        // saw false. The earlier success must have been cleared before this run began.
        QCOMPARE(completeWhileRunning, std::optional<bool>(false));
        QVERIFY(model.uninstallComplete());
    }

    // The app's services own the initial screen's model, so a rebuilt view
    // (a change of language) still sees the probe's answer and a running uninstall.
    void initialStatusFollowsTheProbeAndTheUninstall()
    {
        TestHome home;
        AppServices services;
        InitialViewModel *model = services.initialViewModel();
        // Before any probe has found a core, the model offers the installation.
        QCOMPARE(model->status(), InitialViewModel::Status::ReadyToInstall);
        home.installFakeCore("{}");
        // The model is not told anything directly: it has to follow the environment's answer by
        // itself.
        wait(services.systemEnvironment()->detectOrvane());
        QCOMPARE(model->status(), InitialViewModel::Status::Installed);

        InitialViewModel::Status whileRunning = InitialViewModel::Status::ReadyToInstall;
        services.setUninstaller([&]() -> QCoro::Task<void> {
            // Read from inside the uninstaller, the one moment at which the uninstall is sure to
            // be under way.
            whileRunning = model->status();
            QFile::remove(home.filePath(".npm-global/bin/orvane"));
            co_return;
        });
        QSignalSpy changed(model, &InitialViewModel::stateChanged);
        wait(model->uninstall());
        QCOMPARE(whileRunning, InitialViewModel::Status::Uninstalling);
        QCOMPARE(model->status(), InitialViewModel::Status::UninstallComplete);
        QVERIFY(!changed.isEmpty());
    }

    // The uninstaller ends without an error but leaves the core in place. Success is judged by
    // whether the core is gone, so this counts as a failure.
    void uninstallThatLeavesTheCoreFails()
    {
        TestHome home;
        home.installFakeCore("{}");
        AppServices services;
        int runs = 0;
        services.setUninstaller([&runs]() -> QCoro::Task<void> {
            ++runs;
            co_return;
        });
        InitialViewModel model;
        model.setServices(&services);
        wait(model.uninstall());
        QVERIFY(!model.uninstallComplete());
        QVERIFY(model.uninstallFailed());
        wait(model.uninstall()); // retry
        // A failed uninstall must not block the next one: the second call has to run the
        // uninstaller again and not just repeat the old answer.
        QCOMPARE(runs, 2);
        QVERIFY(model.uninstallFailed());
    }
};

QTEST_GUILESS_MAIN(tst_AppServices)
#include "tst_AppServices.moc"
