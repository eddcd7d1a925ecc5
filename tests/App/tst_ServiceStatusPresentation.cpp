/*
 * Checks how a service's state is put into words: the uptime text, and the symbol, word and dot
 * colour of each status. The tables feed plain static functions, so no service runs and the rows
 * do not depend on each other. Statuses travel as int because a row also has to express that there
 * is no service.
 */
#include "App/ServiceStatusPresentation.h"
#include "Features/Status/Models/ServiceStatusText.h"

#include <QTest>

class tst_ServiceStatusPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uptime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "<1m";
        QTest::newRow("59") << 59.0 << "<1m";
        QTest::newRow("60") << 60.0 << "1m";
        // Started minutes are cut, not rounded: 119.9 seconds is one second short of two minutes
        // in all but name, yet shows 1m.
        QTest::newRow("fraction cut") << 119.9 << "1m";
        QTest::newRow("3599") << 3599.0 << "59m";
        QTest::newRow("3600") << 3600.0 << "1h 0m";
        // 7500 is 2 x 3600 + 300, so 2h 5m; from one hour on the minutes stay even when they are
        // 0.
        QTest::newRow("7500") << 7500.0 << "2h 5m";
    }

    void uptime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(ServiceStatusText::formatUptime(seconds), text);
    }

    void presentation_data()
    {
        QTest::addColumn<int>("status"); // -1: no service yet
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("word");
        QTest::newRow("none") << -1 << "questionmark.circle" << "Unknown";
        QTest::newRow("running") << int(ServiceStatus::Running) << "checkmark.circle.fill" << "Running";
        QTest::newRow("stopped") << int(ServiceStatus::Stopped) << "stop.circle" << "Stopped";
        QTest::newRow("starting") << int(ServiceStatus::Starting) << "arrow.clockwise.circle" << "Starting";
        QTest::newRow("stopping") << int(ServiceStatus::Stopping) << "arrow.clockwise.circle" << "Stopping";
        QTest::newRow("error") << int(ServiceStatus::Error) << "exclamationmark.triangle.fill" << "Error";
        QTest::newRow("unknown") << int(ServiceStatus::Unknown) << "questionmark.circle" << "Unknown";
    }

    void presentation()
    {
        QFETCH(int, status);
        QFETCH(QString, symbol);
        QFETCH(QString, word);
        // Only a negative number becomes nullopt. That case must look the same as
        // ServiceStatus::Unknown, as both rows expect.
        const auto shown = ServiceStatusPresentation::forStatus(
            status < 0 ? std::nullopt : std::optional(ServiceStatus(status)));
        QCOMPARE(shown.symbolName, symbol);
        QCOMPARE(shown.word, word);
    }

    void startingIsOrange()
    {
        QCOMPARE(ServiceStatusPresentation::forStatus(ServiceStatus::Starting).dotColor,
                 ServiceStatusPresentation::forStatus(ServiceStatus::Stopping).dotColor);
        // Equality alone would also hold for two default colours; the red part rules out a dark or
        // unset one.
        QVERIFY(ServiceStatusPresentation::forStatus(ServiceStatus::Starting).dotColor.red() > 200);
    }
};

QTEST_GUILESS_MAIN(tst_ServiceStatusPresentation)
#include "tst_ServiceStatusPresentation.moc"
