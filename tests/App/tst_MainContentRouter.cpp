#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/StartupCoreCheck.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"

#include "TestHome.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <QCoroSignal>

// A probe run that waits until the test opens the gate.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { emit opened(); }
Q_SIGNALS:
    void opened();
};

class tst_MainContentRouter : public QObject
{
    Q_OBJECT

private:
    struct FakeMachine
    {
        bool hasCore = false;
        QStringList calls;
        std::optional<MainContentRouter::ViewMode> routeWhileNodeProbed;
        Gate *holdCheck = nullptr; // when set, the next core check waits for it
    };

    static QCoro::Task<bool> checkCore(FakeMachine &machine)
    {
        machine.calls << "checkCore";
        if (Gate *gate = std::exchange(machine.holdCheck, nullptr))
            co_await qCoro(gate, &Gate::opened);
        co_return machine.hasCore;
    }

    static void useProbes(MainContentRouter &router, FakeMachine &machine, StartupCoreCheck *startupCheck = nullptr)
    {
        MainContentRouter::Probes probes;
        probes.detectNode = [&machine, &router]() -> QCoro::Task<void> {
            machine.calls << "detectNode";
            machine.routeWhileNodeProbed = router.viewMode();
            co_return;
        };
        probes.checkCore = [&machine] { return checkCore(machine); };
        probes.startupCheck = startupCheck;
        router.setProbes(probes);
    }

private Q_SLOTS:
    void notSignedInLeavesTheRouteAlone()
    {
        MainContentRouter router;
        FakeMachine machine;
        useProbes(router, machine);
        router.setSignedIn(false);
        router.start();
        QCOMPARE(router.viewMode(), MainContentRouter::Checking);
        QVERIFY(machine.calls.isEmpty());
    }

    void firstRoute_data()
    {
        QTest::addColumn<bool>("hasCore");
        QTest::addColumn<int>("route");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("routeWhileNodeProbed");
        // Node.js does not decide the route. The initial screen follows the
        // probe, so it waits for the Node.js probe; the dashboard does not.
        QTest::newRow("no core") << false << int(MainContentRouter::Initial) << QStringList{"checkCore", "detectNode"}
                                 << int(MainContentRouter::Checking);
        QTest::newRow("core") << true << int(MainContentRouter::Dashboard) << QStringList{"checkCore", "detectNode"}
                              << int(MainContentRouter::Dashboard);
    }

    void firstRoute()
    {
        QFETCH(bool, hasCore);
        QFETCH(int, route);
        QFETCH(QStringList, calls);
        MainContentRouter router;
        FakeMachine machine{hasCore};
        useProbes(router, machine);
        router.setSignedIn(true);
        router.start();
        QCOMPARE(int(router.viewMode()), route);
        QCOMPARE(machine.calls, calls);
        QFETCH(int, routeWhileNodeProbed);
        QCOMPARE(int(machine.routeWhileNodeProbed.value()), routeWhileNodeProbed);
        QCOMPARE(router.startupRouteToken(), 0);
    }

    // Routed while its window is shown but not yet drawn, as at start-up: the
    // dashboard's Node.js probe forks no command before that first frame.
    void dashboardProbesNodeAfterItsWindowsFirstFrame()
    {
        QQuickWindow window;
        window.resize(200, 200);
        QQuickItem view(window.contentItem());
        MainContentRouter router;
        router.setParent(&view);
        FakeMachine machine{true};
        useProbes(router, machine);
        router.setSignedIn(true);
        window.show();
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        router.start();
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);
        QCOMPARE(machine.calls, QStringList{"checkCore"});
        QTRY_COMPARE(machine.calls, (QStringList{"checkCore", "detectNode"}));
        QVERIFY(!frames.isEmpty());
    }

    // The wizard always opens on its first step, whatever step it was left on.
    void installationRouteStartsTheWizardOver()
    {
        TestHome home;
        AppServices services;
        MainContentRouter router;
        router.setServices(&services);
        FakeMachine machine;
        useProbes(router, machine);
        router.setSignedIn(true);
        router.start();
        QCOMPARE(router.viewMode(), MainContentRouter::Initial);
        services.installationState()->setCurrentStep(InstallationStep::Configuration);
        router.startInstallation();
        QCOMPARE(router.viewMode(), MainContentRouter::Installation);
        QCOMPARE(services.installationState()->currentStep(), InstallationStep::Welcome);
        router.finishInstallation();
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);
    }

    // The chat index is read on a worker: the dashboard counts as settled
    // (and the work after its first frame starts) only once the sidebar can
    // list the chats it read.
    void dashboardSettlesOnceItsChatsAreRestored()
    {
        TestHome home;
        AppServices services;
        MainContentRouter router;
        router.setServices(&services);
        FakeMachine machine{true};
        useProbes(router, machine);
        router.setSignedIn(true);
        router.start();
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);
        QVERIFY(!services.dashboardWindow().sessions->sessionsRestored());
        QVERIFY(!router.showsSettledScreen());
        QTRY_VERIFY(services.dashboardWindow().sessions->sessionsRestored());
        QVERIFY(router.showsSettledScreen());
    }

    // The work after the first settled frame asks with the window's content
    // item, whose window holds the router.
    void settledScreenTestFindsTheRouterOfTheContentsWindow()
    {
        QQuickWindow window;
        auto *router = new MainContentRouter(&window);
        const std::function<bool()> isSettled = MainContentRouter::settledScreenTest(window.contentItem());
        QVERIFY(!router->showsSettledScreen());
        QVERIFY(!isSettled());
    }

    void signInAfterLaunchRoutes()
    {
        MainContentRouter router;
        FakeMachine machine{true};
        useProbes(router, machine);
        router.setSignedIn(false);
        router.start();
        router.setSignedIn(true);
        QCOMPARE(router.startupRouteToken(), 1);
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);
    }

    void signOutReturnsToCheckingAndSignInProbesAgain()
    {
        MainContentRouter router;
        FakeMachine machine{false};
        useProbes(router, machine);
        router.setSignedIn(true);
        router.start();
        router.startInstallation();
        QCOMPARE(router.viewMode(), MainContentRouter::Installation);
        router.finishInstallation();
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);

        router.setSignedIn(false);
        QCOMPARE(router.viewMode(), MainContentRouter::Checking);
        QVERIFY(!router.isSignedIn());
        machine.calls.clear();
        router.setSignedIn(true);
        QCOMPARE(machine.calls.first(), QStringLiteral("checkCore"));
        QCOMPARE(router.viewMode(), MainContentRouter::Initial);
    }

    void staleRunNeverSetsTheRoute()
    {
        MainContentRouter router;
        FakeMachine machine{false};
        Gate gate;
        machine.holdCheck = &gate;
        useProbes(router, machine);
        router.setSignedIn(true);
        router.start(); // run for token 0 waits in the core check
        router.setSignedIn(false);
        machine.hasCore = true;
        router.setSignedIn(true); // run for token 1 finds the core
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);
        machine.hasCore = false;
        gate.open(); // the old run ends with no core
        QCoreApplication::processEvents();
        QCOMPARE(router.viewMode(), MainContentRouter::Dashboard);
    }

    void signOutDuringARunKeepsTheGateRoute()
    {
        MainContentRouter router;
        FakeMachine machine{true};
        Gate gate;
        machine.holdCheck = &gate;
        useProbes(router, machine);
        router.setSignedIn(true);
        router.start();
        router.setSignedIn(false);
        gate.open();
        QCOMPARE(router.viewMode(), MainContentRouter::Checking);
    }

    // The check begun before the window serves the first route only: the
    // route waits for it, and a rebuilt content or a later sign-in probes anew.
    void firstRouteWaitsForTheStartsCheck()
    {
        FakeMachine machine{true};
        Gate gate;
        machine.holdCheck = &gate;
        StartupCoreCheck startupCheck([&machine] { return checkCore(machine); });
        startupCheck.start();
        MainContentRouter router;
        useProbes(router, machine, &startupCheck);
        router.setSignedIn(true);
        router.start();
        QCOMPARE(router.viewMode(), MainContentRouter::Checking);
        QVERIFY(!router.showsSettledScreen());
        gate.open();
        QTRY_COMPARE(router.viewMode(), MainContentRouter::Dashboard);
        QVERIFY(router.showsSettledScreen());
        QCOMPARE(machine.calls, (QStringList{"checkCore", "detectNode"}));

        MainContentRouter rebuilt;
        useProbes(rebuilt, machine, &startupCheck);
        rebuilt.setSignedIn(true);
        rebuilt.start();
        QCOMPARE(machine.calls, (QStringList{"checkCore", "detectNode", "checkCore", "detectNode"}));
        QCOMPARE(rebuilt.viewMode(), MainContentRouter::Dashboard);
    }

    // A check that ended while the window loaded: the route is set as the
    // content starts, before the start is announced, so its first frame is
    // the route's and no view of the check is made.
    void endedCheckSetsTheRouteAtStart_data()
    {
        QTest::addColumn<bool>("hasCore");
        QTest::addColumn<int>("route");
        QTest::newRow("core") << true << int(MainContentRouter::Dashboard);
        QTest::newRow("no core") << false << int(MainContentRouter::Initial);
    }

    void endedCheckSetsTheRouteAtStart()
    {
        QFETCH(bool, hasCore);
        QFETCH(int, route);
        FakeMachine machine{hasCore};
        StartupCoreCheck startupCheck([&machine] { return checkCore(machine); });
        startupCheck.start();
        QVERIFY(startupCheck.isFinished());
        MainContentRouter router;
        useProbes(router, machine, &startupCheck);
        router.setSignedIn(true);
        QSignalSpy modes(&router, &MainContentRouter::viewModeChanged);
        QList<int> routesWhenStarted;
        connect(&router, &MainContentRouter::isStartedChanged, this,
                [&] { routesWhenStarted.append(int(router.viewMode())); });
        QVERIFY(!router.isStarted());
        router.start();
        QCOMPARE(int(router.viewMode()), route);
        QCOMPARE(modes.count(), 1);
        QCOMPARE(routesWhenStarted, QList<int>{route});
        QVERIFY(router.isStarted());
        QCOMPARE(machine.calls.count("checkCore"), 1);
    }
};

QTEST_MAIN(tst_MainContentRouter)
#include "tst_MainContentRouter.moc"
