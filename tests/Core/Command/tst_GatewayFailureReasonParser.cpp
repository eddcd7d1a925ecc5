/*
 * Tests how a line explaining a gateway failure is picked from log text and prepared for display.
 * firstCause() looks for lines with known failure wording, unsupportedRuntimeCause() accepts only
 * complaints about the runtime, and present() drops a leading bracket and limits the length. Where
 * nothing matches, the first two give no value rather than an empty string.
 */
#include "Core/Command/GatewayFailureReasonParser.h"

#include <QTest>

class tst_GatewayFailureReasonParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstCause_data();
    void firstCause();
    void unsupportedRuntimeCause_data();
    void unsupportedRuntimeCause();
    void presentCapsAt300Characters();
};

void tst_GatewayFailureReasonParser::firstCause_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<std::optional<QString>>("cause");
    QTest::newRow("empty") << QString() << std::optional<QString>();
    QTest::newRow("only line feeds") << "\n\n\n" << std::optional<QString>();
    // The newest lines only report progress and are passed over. The first bracket, "[t] ", is cut
    // from the result, but "[config]" stays.
    QTest::newRow("earlier cause behind progress lines")
        << "[t] [config] error: Invalid config at x\n[t] [gateway] info: starting\n[t] [gateway] info: listening\n"
        << std::optional<QString>("[config] error: Invalid config at x");
    // Despite the method's name, the cause nearest the end of the log is returned.
    QTest::newRow("later of two causes wins")
        << "[t] [gateway] error: Failed to bind 1\n[t] [gateway] error: Refusing to start\n"
        << std::optional<QString>("[gateway] error: Refusing to start");
    QTest::newRow("no bracket: whole line") << "Reason: port busy" << std::optional<QString>("Reason: port busy");
    QTest::newRow("markers are case-sensitive") << "FAILED TO START" << std::optional<QString>();
    QTest::newRow("lower-case marker") << "x failed to y" << std::optional<QString>("x failed to y");
    QTest::newRow("mentioning Node.js matches") << "uses Node.js 20" << std::optional<QString>("uses Node.js 20");
    // The log holds a backslash and the letter n here, not a real line feed, so the text stays one
    // line and the pair turns into a blank.
    QTest::newRow("escaped newline becomes a blank")
        << "[t] Invalid config:\\nline two" << std::optional<QString>("Invalid config: line two");
}

void tst_GatewayFailureReasonParser::firstCause()
{
    QFETCH(QString, log);
    QFETCH(std::optional<QString>, cause);
    QCOMPARE(GatewayFailureReasonParser::firstCause(log), cause);
}

void tst_GatewayFailureReasonParser::unsupportedRuntimeCause_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<std::optional<QString>>("cause");
    QTest::newRow("empty") << QString() << std::optional<QString>();
    // Of two matching lines the earlier one is returned, the reverse of the choice firstCause()
    // makes.
    QTest::newRow("first of two runtime lines")
        << "banner\nOrvane: Node.js 20.0.0 or newer is required (current: v18.19.1)\nruntime is unsupported here\n"
        << std::optional<QString>("Orvane: Node.js 20.0.0 or newer is required (current: v18.19.1)");
    QTest::newRow("a plain version is no complaint") << "2026.7.2" << std::optional<QString>();
    // firstCause() would accept this wording; here it says nothing about the runtime and is
    // ignored.
    QTest::newRow("cause markers alone do not count") << "Failed to load" << std::optional<QString>();
}

void tst_GatewayFailureReasonParser::unsupportedRuntimeCause()
{
    QFETCH(QString, output);
    QFETCH(std::optional<QString>, cause);
    QCOMPARE(GatewayFailureReasonParser::unsupportedRuntimeCause(output), cause);
}

void tst_GatewayFailureReasonParser::presentCapsAt300Characters()
{
    // Only the first bracket goes, even when another follows.
    QCOMPARE(GatewayFailureReasonParser::present("[a] [b] text"), QStringLiteral("[b] text"));
    const QString exact(300, QLatin1Char('x'));
    QCOMPARE(GatewayFailureReasonParser::present(exact), exact);
    const QString longer(301, QLatin1Char('x'));
    // Of 301 characters the first 300 are kept and an ellipsis is added, so the shortened text is
    // again 301 characters long.
    QCOMPARE(GatewayFailureReasonParser::present(longer), exact + QChar(0x2026));
    // A user-perceived character made of two code units counts once.
    const QString accents = QString(299, QLatin1Char('x')) + QStringLiteral("e\u0301");
    // The text is 301 code units long, 299 plus "e" plus the combining accent, but only 300
    // characters as a reader sees them, so nothing is cut.
    QCOMPARE(GatewayFailureReasonParser::present(accents), accents);
}

QTEST_GUILESS_MAIN(tst_GatewayFailureReasonParser)
#include "tst_GatewayFailureReasonParser.moc"
