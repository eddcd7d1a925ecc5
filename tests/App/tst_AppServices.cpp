#include "Core/Install/SystemEnvironment.h"
#include "App/AppServices.h"
#include "App/InitialViewModel.h"
#include "App/StartupCoreCheck.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include "TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

class tst_AppServices : public QObject
{
    Q_OBJECT

private:
    template<class Task>
    static void wait(Task &&task)
    {
        bool done = false;
        [](Task t, bool &flag) -> QCoro::Task<void> {
            co_await std::move(t);
            flag = true;
        }(std::forward<Task>(task), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    }

private Q_SLOTS:
    // A start builds no page view model; each is built when first asked for,
    // once, and a page that shows another page's data shares that page's.
    void pagesAreBuiltWhenFirstAskedFor()
    {
        TestHome home;
        AppServices services;
        DashboardPages *pages = services.dashboardPages();
        QVERIFY(pages->findChildren<QObject *>(Qt::FindDirectChildrenOnly).isEmpty());

        StatusPageViewModel *status = pages->statusPage();
        QVERIFY(status);
        QCOMPARE(pages->statusPage(), status);
        QCOMPARE(pages->findChildren<CronPageViewModel *>().size(), 1);
        QCOMPARE(pages->findChildren<CronPageViewModel *>().constFirst(), pages->cronPage());
        QVERIFY(pages->findChildren<PluginsPageViewModel *>().isEmpty());
        // The form reads the presets the dashboard already kept in step.
        QCOMPARE(&pages->settingsForm()->presetManager(), services.dashboardViewModel()->presetManager().get());
    }

    // A page built while the window is busy shows it busy from the start.
    void aPageBuiltMidActionStartsBusy()
    {
        TestHome home;
        AppServices services;
        services.dashboardViewModel()->setIsPerformingAction(true);
        QVERIFY(services.dashboardPages()->modelsPage()->isPerformingAction());
        QVERIFY(services.dashboardPages()->settingsForm()->isPerformingAction());
        QVERIFY(services.dashboardPages()->cronPage()->isPerformingAction());
        services.dashboardViewModel()->setIsPerformingAction(false);
        QVERIFY(!services.dashboardPages()->modelsPage()->isPerformingAction());
        QVERIFY(!services.dashboardPages()->settingsForm()->isPerformingAction());
    }

    void environmentChangesAreReannounced()
    {
        TestHome home;
        AppServices services;
        QSignalSpy changed(&services, &AppServices::changed);
        wait(services.systemEnvironment()->detectNode());
        QVERIFY(changed.count() >= 2); // checking on, checking off
    }

    void startupCoreCheckStopsWithoutCore()
    {
        TestHome home;
        AppServices services;
        wait(services.ensureBundledCoreForInstalledOrvane());
        QVERIFY(!services.systemEnvironment()->hasOrvane());
        QVERIFY(!services.coreUpgradeCoordinator()->hasAttemptedThisLaunch());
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
        wait(coordinator->ensureBundledCoreIsCurrent(false));
        QVERIFY(coordinator->hasAttemptedThisLaunch());
        const QString skipLine = QStringLiteral("Skipping core upgrade: already attempted once this launch");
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
        wait(services.systemEnvironment()->detectOrvane());
        QVERIFY(services.systemEnvironment()->hasOrvane());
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
    }

    // The app's services own the initial screen's model, so a rebuilt view
    // (a change of language) still sees the probe's answer and a running uninstall.
    void initialStatusFollowsTheProbeAndTheUninstall()
    {
        TestHome home;
        AppServices services;
        InitialViewModel *model = services.initialViewModel();
        QCOMPARE(model->status(), InitialViewModel::Status::ReadyToInstall);
        home.installFakeCore("{}");
        wait(services.systemEnvironment()->detectOrvane());
        QCOMPARE(model->status(), InitialViewModel::Status::Installed);

        InitialViewModel::Status whileRunning = InitialViewModel::Status::ReadyToInstall;
        services.setUninstaller([&]() -> QCoro::Task<void> {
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
        QCOMPARE(runs, 2);
        QVERIFY(model.uninstallFailed());
    }
};

QTEST_GUILESS_MAIN(tst_AppServices)
#include "tst_AppServices.moc"
