#include "DashboardHarness.h"
#include "DeferredSecretStore.h"
#include "HostedServiceFixture.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/FileSecretStore.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshotCache.h"
#include "Features/Settings/Shortcut/SettingsShortcutMenuViewModel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The account the browser sign-in would have left: tokens and the user id
// (the kept figure is per user) in the home's secret file, checked at launch.
struct SignedInAccount
{
    SignedInAccount(HostedServiceFixture &service, DashboardHarness &harness)
    {
        auto store = std::make_shared<FileSecretStore>(u"com.quorvex.auth"_s, harness.home.filePath(u"secrets.json"_s));
        const QJsonObject tokens = service.signIn();
        store->save(u"access_token"_s, tokens.value(u"access_token"_s).toString());
        store->save(u"refresh_token"_s, tokens.value(u"refresh_token"_s).toString());
        store->save(u"user_id"_s, u"u-42"_s);
        auth.setSecretStore(store);
        membership.setup(&auth);
        auth.checkOnLaunch();
    }

    AuthManager auth;
    MembershipManager membership;
};

// The sidebar's shortcut menu against the stand-in hosted service, from a fresh home.
class tst_SettingsShortcutEndToEnd : public QObject
{
    Q_OBJECT

    // The kept figures are user defaults, outside the temporary home.
    static void forgetKeptFigure() { QSettings().remove(*SettingsShortcutBillingSnapshotCache::cacheKey(u"u-42"_s)); }

private Q_SLOTS:
    void init() { forgetKeptFigure(); }
    void cleanup() { forgetKeptFigure(); }

    void menuShowsTheAccountsSpendAndPlanAndKeepsItForTheNextLaunch()
    {
        HostedServiceFixture service;
        QVERIFY(service.isRunning());
        DashboardHarness harness;
        harness.build();
        SignedInAccount account(service, harness);
        QTRY_VERIFY_WITH_TIMEOUT(account.auth.isLoggedIn(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(account.membership.membership().has_value(), 10000);

        harness.window.accounts->setAuth(&account.auth);
        harness.window.accounts->setMembership(&account.membership);
        DashboardSidebarState state;
        state.setSources(sidebarStateSources(harness.window));
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(harness.window));
        const SettingsShortcutMenuViewModel *menu = state.settingsShortcut();
        QCOMPARE(menu->billingSummary(), u"--"_s);

        actions.loadSettingsShortcutData();
        QTRY_COMPARE_WITH_TIMEOUT(menu->billingSummary(), u"$12.34 / $50.00"_s, 10000);
        QCOMPARE(menu->planBadge(), u"PRO"_s);
        QVERIFY(menu->isSignedIn());
        QVERIFY(menu->hasBillingMeter());
        // The budget file written at start-up holds the one default global rule.
        QCOMPARE(menu->budgetSummary(), u"0 / 10.0M"_s);
        QVERIFY(menu->hasBudgetMeter());

        // A later launch shows the kept figure before anything is loaded.
        MembershipManager nextLaunch;
        harness.window.accounts->setMembership(&nextLaunch);
        QCOMPARE(menu->billingSummary(), u"$12.34 / $50.00"_s);
        harness.window.accounts->setMembership(nullptr);
    }

    // The window's appearance loads the figures: the shortcut's panel shows
    // them when it first opens, without asking for them itself.
    void windowAppearingLoadsTheShortcutDataBeforeThePanelOpens()
    {
        HostedServiceFixture service;
        QVERIFY(service.isRunning());
        DashboardHarness harness;
        DashboardViewModel &dashboard = harness.build();
        SignedInAccount account(service, harness);
        QTRY_VERIFY_WITH_TIMEOUT(account.membership.membership().has_value(), 10000);
        harness.window.accounts->setAuth(&account.auth);
        harness.window.accounts->setMembership(&account.membership);
        DashboardSidebarState state;
        state.setSources(sidebarStateSources(harness.window));
        const SettingsShortcutMenuViewModel *menu = state.settingsShortcut();
        QCOMPARE(menu->billingSummary(), u"--"_s);
        QVERIFY(!account.membership.hasLoadedKeysBilling());

        QObject window;
        dashboard.windowAppeared(&window);
        QTRY_COMPARE_WITH_TIMEOUT(menu->billingSummary(), u"$12.34 / $50.00"_s, 10000);
        QVERIFY(menu->hasBudgetMeter());
        QVERIFY(SettingsShortcutBillingSnapshotCache::load(u"u-42"_s).has_value());
    }

    // The account header's name is bound in QML: it comes from what the
    // launch check read, with its change signal, never from a read in place.
    void menuNameComesFromTheLaunchCheckWithoutAReadInPlace()
    {
        DashboardHarness harness;
        auto file = std::make_shared<FileSecretStore>(u"com.quorvex.auth"_s, harness.home.filePath(u"secrets.json"_s));
        file->save(u"access_token"_s, u"at_kept"_s);
        file->save(u"user_email"_s, u"kept@example.test"_s);
        auto store = std::make_shared<DeferredSecretStore>(file);
        AuthManager auth;
        auth.setSecretStore(store);
        SettingsShortcutMenuViewModel menu;
        menu.setManagers(&auth, nullptr);
        QSignalSpy changed(&menu, &SettingsShortcutMenuViewModel::changed);

        auth.checkOnLaunch();
        QCOMPARE(menu.displayName(), u"User"_s);
        QTRY_COMPARE(menu.displayName(), u"kept@example.test"_s);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(store->blockingReads, 0);
    }
};

QTEST_MAIN(tst_SettingsShortcutEndToEnd)
#include "tst_SettingsShortcutEndToEnd.moc"
