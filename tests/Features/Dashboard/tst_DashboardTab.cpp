/*
 * Checks the page table from three sides: the raw strings that tabs are stored under, the links
 * between tabs and settings pages, and the names a page takes in each window. The first tests walk
 * DashboardTabs::allCases(), so a tab added there is checked by them too, while the data-driven
 * ones run their body once per row of the matching _data slot. Tabs and sections travel through
 * those rows as int and are cast back in the body. Apart from the facts object built afresh for
 * each row, the tests keep no state, so they can run in any order.
 */
#include "Features/Dashboard/DashboardPageFacts.h"
#include "Features/Dashboard/DashboardPageViews.h"

#include <QtTest>

// The page table: stored raw values, lookups that refuse near misses, the
// settings pages that show a tab's own view, and each window's own names.
class tst_DashboardTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesRoundTripInCaseOrder()
    {
        const QStringList expected{"Chat",   "Status", "Budget",   "Billing", "Persona", "Multi-Agent", "AgentsMarket",
                                   "Automation", "Configuration", "Skills", "Models", "Channels", "Plugins", "Logs"};
        const QList<DashboardTab> all = DashboardTabs::allCases();
        // QCOMPARE leaves the test on a mismatch, so the loop below can't index past the end of
        // the expected list.
        QCOMPARE(all.size(), expected.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(DashboardTabs::rawValue(all[i]), expected[i]);
            // The way back is compared as an optional, so a raw value that finds no page fails
            // here as well as one that finds the wrong page.
            QCOMPARE(DashboardTabs::fromRawValue(expected[i]), std::optional(all[i]));
        }
    }

    // Pages folded into another one: what was stored under them opens the page that shows their view.
    void formerPagesOpenTheirSurvivor_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("tab");
        QTest::newRow("outputs was the chat") << "Outputs" << int(DashboardTab::Chat);
        QTest::newRow("cron was the automation page") << "Cron" << int(DashboardTab::TasksLogs);
    }

    void formerPagesOpenTheirSurvivor()
    {
        QFETCH(QString, raw);
        QFETCH(int, tab);
        QCOMPARE(DashboardTabs::fromRawValue(raw), std::optional(DashboardTab(tab)));
        // The old name is accepted for reading only: "Cron" opens TasksLogs, but rawValue() for
        // that tab must give another string.
        QVERIFY(DashboardTabs::rawValue(DashboardTab(tab)) != raw);
    }

    // A page with a view of its own names a file of a feature's views and has a
    // symbol; the chat and the settings shell are the page area's own.
    void everyPageRowIsComplete()
    {
        for (DashboardTab tab : DashboardTabs::allCases()) {
            const QString file = DashboardPageViews::viewFile(tab);
            QVERIFY2(!DashboardTabs::icon(tab).isEmpty(), qPrintable(DashboardTabs::rawValue(tab)));
            // Fails if a page would show its bare title key instead of a text.
            QVERIFY(DashboardTabs::displayedTitle(tab) != DashboardTabs::titleKey(tab));
            const bool ownView = tab != DashboardTab::Chat && tab != DashboardTab::Config;
            // Checks both directions: Chat and Config must have no file, and every other tab must
            // name one.
            QCOMPARE(file.isEmpty(), !ownView);
            if (ownView)
                QVERIFY2(file.startsWith(u"Zorvath/Features/") && file.endsWith(u"View.qml"), qPrintable(file));
        }
    }

    void nearMissesAreNoPage_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("lower case") << "chat";
        QTest::newRow("case name, not raw value") << "SubAgents";
        QTest::newRow("padded") << " Logs";
        QTest::newRow("empty") << "";
    }

    void nearMissesAreNoPage()
    {
        QFETCH(QString, raw);
        // Tests that the optional is empty, so a match fails the test even if the page found has
        // the numeric value 0.
        QVERIFY(!DashboardTabs::fromRawValue(raw));
    }

    void sharedSettingsPagesMapBothWays()
    {
        QList<SettingsPageSection> shared;
        for (DashboardTab tab : DashboardTabs::allCases()) {
            const auto section = DashboardTabs::sharedSettingsSection(tab);
            if (!section)
                continue;
            shared.append(*section);
            QCOMPARE(DashboardTabs::tabSharingSection(*section), std::optional(tab));
        }
        // The order counts: it is the order in which allCases() reaches the shared tabs. Sharing
        // another page, or reordering the tabs, means changing this list.
        const QList<SettingsPageSection> expected{SettingsPageSection::Status, SettingsPageSection::Budget,
                                                  SettingsPageSection::Models, SettingsPageSection::Channels,
                                                  SettingsPageSection::Logs};
        QCOMPARE(shared, expected);
        // Persona exists as a tab and as a settings section, yet the two are separate pages, so
        // the section must lead to no tab.
        QVERIFY(!DashboardTabs::tabSharingSection(SettingsPageSection::Persona));
    }

    // A page both windows show is one row, yet each window names it as it always has.
    void factsNameAPageAsItsWindowDoes_data()
    {
        // Each row sets either tab or section and leaves the other at -1; otherName is the same
        // page's value in the other window, or -1 if it has none there.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("otherName");
        QTest::addColumn<bool>("framed");
        QTest::newRow("status as a tab") << int(DashboardTab::Status) << -1 << "Status" << "speedometer"
                                         << int(SettingsPageSection::Status) << false;
        QTest::newRow("status in the settings") << -1 << int(SettingsPageSection::Status) << "status" << "chart.bar.fill"
                                                << int(DashboardTab::Status) << false;
        QTest::newRow("logs in the settings") << -1 << int(SettingsPageSection::Logs) << "logs"
                                              << "doc.text.magnifyingglass" << int(DashboardTab::Logs) << false;
        QTest::newRow("chat, a tab only") << int(DashboardTab::Chat) << -1 << "Chat" << "bubble.left.fill" << -1 << false;
        QTest::newRow("persona in the settings, not the persona tab")
            << -1 << int(SettingsPageSection::Persona) << "persona" << "person.text.rectangle" << -1 << true;
        QTest::newRow("providers, a settings page only")
            << -1 << int(SettingsPageSection::Provider) << "provider" << "cpu" << -1 << true;
    }

    void factsNameAPageAsItsWindowDoes()
    {
        QFETCH(int, tab);
        QFETCH(int, section);
        QFETCH(QString, rawValue);
        QFETCH(QString, icon);
        QFETCH(int, otherName);
        QFETCH(bool, framed);
        DashboardPageFacts facts;
        // Naming the other window's page first: the last name set decides.
        if (tab >= 0) {
            // Leaves a stale section behind on purpose. For the chat row, setTab() must then bring
            // section() from Gateway to -1.
            facts.setSection(int(SettingsPageSection::Gateway));
            facts.setTab(tab);
        } else {
            facts.setTab(int(DashboardTab::Skills));
            facts.setSection(section);
        }
        QCOMPARE(facts.rawValue(), rawValue);
        QCOMPARE(facts.icon(), icon);
        QCOMPARE(tab >= 0 ? facts.section() : facts.tab(), otherName);
        QCOMPARE(facts.isFramed(), framed);
        // The file depends on the tab side even when a section was set: Status in the settings
        // still has one through its tab, while Persona there has tab -1 and so none.
        QCOMPARE(facts.viewFile().isEmpty(), facts.tab() < 0 || facts.tab() == int(DashboardTab::Chat));
    }
};

QTEST_GUILESS_MAIN(tst_DashboardTab)
#include "tst_DashboardTab.moc"
