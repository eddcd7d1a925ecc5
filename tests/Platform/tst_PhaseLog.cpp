/*
 * Checks the text of phase log lines, the masking of secret fields, and the logging categories
 * that PhaseLog and ConsoleLog write to. A line is the phase, then the fields in the order given,
 * then the elapsed time if the line is timed. Lines that are really logged are caught with
 * QTest::ignoreMessage, which has to be set up before the call and fails the test if the message
 * does not come.
 */
#include "Platform/PhaseLog.h"
#include "Platform/ConsoleLog.h"
#include "Platform/HomeDirectory.h"
#include "TestHome.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

class tst_PhaseLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsPhaseFieldsAndElapsed()
    {
        const QString line = PhaseLog::formatLine(QStringLiteral("connect_start"),
                                                  {{QStringLiteral("port"), QStringLiteral("18789")},
                                                   {QStringLiteral("reason"), QStringLiteral("two words")}},
                                                  42);
        // Quotes appear only around the value with a space in it; the port stays bare.
        QCOMPARE(line, QStringLiteral("phase=connect_start port=18789 reason=\"two words\" elapsed_ms=42"));
    }

    void untimedLinesCarryOnlyTheirOwnFields()
    {
        // Here elapsed_ms is a plain field from the caller, and formatFields adds none of its own.
        // An empty value is written as a pair of quotes, so the key does not stand without a
        // value.
        const QString line = PhaseLog::formatFields(QStringLiteral("chat_send_ack"),
                                                    {{QStringLiteral("runId"), QStringLiteral("r1")},
                                                     {QStringLiteral("error"), QString()},
                                                     {QStringLiteral("elapsed_ms"), QStringLiteral("12.5")}});
        QCOMPARE(line, QStringLiteral("phase=chat_send_ack runId=r1 error=\"\" elapsed_ms=12.5"));
    }

    // Names such as deviceToken and refresh_token show that a key need not be exactly "token" to
    // be masked.
    void neverWritesSecretValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("token") << "token";
        QTest::newRow("device token") << "deviceToken";
        QTest::newRow("signature") << "signature";
        QTest::newRow("api key") << "apiKey";
        QTest::newRow("refresh token") << "refresh_token";
    }

    void neverWritesSecretValues()
    {
        QFETCH(QString, key);
        const QList<LogField> fields{{key, QStringLiteral("s3cr3t")}};
        // Timed and untimed lines are built by different calls, so both are checked. The key stays
        // readable and its value gives way to the marker.
        for (const QString &line : {PhaseLog::formatLine(QStringLiteral("x"), fields, 0),
                                    PhaseLog::formatFields(QStringLiteral("x"), fields)}) {
            QVERIFY(!line.contains(QStringLiteral("s3cr3t")));
            QVERIFY(line.contains(key + QStringLiteral("=<redacted>")));
        }
    }

    void categoryNameCarriesTheComponent()
    {
        const PhaseLog log("GatewayClient");
        QCOMPARE(QLatin1String(log.category().categoryName()), QLatin1String("com.orvane.installer.GatewayClient"));
        // Compares addresses: a component has one category object, however it is reached.
        QCOMPARE(&PhaseLog::categoryFor("GatewayClient"), &log.category());
    }

    // Lines too frequent to write by default get a category of their own.
    void traceCategoryIsQuietUntilARuleTurnsItOn()
    {
        const QLoggingCategory &trace = PhaseLog::traceCategoryFor("GatewayClient");
        QCOMPARE(QLatin1String(trace.categoryName()), QLatin1String("com.orvane.installer.GatewayClient.trace"));
        // Only debug output is off by default; info lines of the trace category still pass.
        QVERIFY(!trace.isDebugEnabled());
        QVERIFY(trace.isInfoEnabled());
        QCOMPARE(&PhaseLog::traceCategoryFor("GatewayClient"), &trace);
        QVERIFY(&PhaseLog::categoryFor("GatewayClient") != &trace);

        // Rules also apply to categories that already exist, so the reference taken above sees the
        // change.
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvane.installer.GatewayClient.trace.debug=true"));
        QVERIFY(trace.isDebugEnabled());
        // Filter rules hold for the whole process, so they are cleared for the tests that follow.
        QLoggingCategory::setFilterRules(QString());
    }

    void criticalLinesKeepThePhaseFormat()
    {
        const PhaseLog log("GatewayClient");
        // Anchored at both ends, so nothing may surround the phase format. The elapsed time is
        // measured, hence any digits are accepted.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^phase=write_failed token=<redacted> elapsed_ms=\\d+$")));
        log.critical(QStringLiteral("write_failed"), {{QStringLiteral("token"), QStringLiteral("s3cr3t")}});
    }

    // Console lines carry the component's tag and land in its category.
    void consoleLinesCarryTheComponentTag()
    {
        const ConsoleLog log("SubAgents");
        QCOMPARE(&log.category(), &PhaseLog::categoryFor("SubAgents"));
        // A plain string must match the whole message, so the tag, the single space and the
        // missing phase= prefix are all checked.
        QTest::ignoreMessage(QtInfoMsg, "[SubAgents] loaded 2 agents");
        log.info(QStringLiteral("loaded 2 agents"));
        QTest::ignoreMessage(QtWarningMsg, "[SubAgents] save failed: disk full");
        log.warning(QStringLiteral("save failed: disk full"));
    }

    void homeOverrideSteersEveryPath()
    {
        // While this object lives, HomeDirectory answers with its temporary path, and file paths
        // are built beneath that under .orvane.
        TestHome home;
        QCOMPARE(HomeDirectory::path(), home.path());
        QCOMPARE(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")), home.filePath(QStringLiteral(".orvane/orvane.json")));
    }
};

QTEST_GUILESS_MAIN(tst_PhaseLog)
#include "tst_PhaseLog.moc"
