#include "Features/Dashboard/DashboardTab.h"

#include <QtTest>

// The page table: stored raw values, lookups that refuse near misses, and the
// settings pages that show a tab's own view.
class tst_DashboardTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesRoundTripInCaseOrder()
    {
        const QStringList expected{"Chat",   "Status",   "Budget",  "Billing", "Persona",      "Multi-Agent",
                                   "AgentsMarket", "Automation", "Configuration", "Skills", "Models", "Outputs",
                                   "Channels", "Plugins", "Cron", "Logs"};
        const QList<DashboardTab> all = DashboardTabs::allCases();
        QCOMPARE(all.size(), expected.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(DashboardTabs::rawValue(all[i]), expected[i]);
            QCOMPARE(DashboardTabs::fromRawValue(expected[i]), std::optional(all[i]));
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
        const QList<SettingsPageSection> expected{SettingsPageSection::Status, SettingsPageSection::Budget,
                                                  SettingsPageSection::Models, SettingsPageSection::Channels,
                                                  SettingsPageSection::Logs};
        QCOMPARE(shared, expected);
        QVERIFY(!DashboardTabs::tabSharingSection(SettingsPageSection::Persona));
    }
};

QTEST_GUILESS_MAIN(tst_DashboardTab)
#include "tst_DashboardTab.moc"
