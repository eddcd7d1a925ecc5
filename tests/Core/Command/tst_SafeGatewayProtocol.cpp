/*
 * Checks how text printed by the gateway's command line becomes a decision: an exit status, a
 * setting in force, a supported restart, an accepted restart, a channel that is ready. A slot
 * ending in _data fills a table, and QtTest runs the slot of the same name once for each of its
 * rows. Columns are found by name and type, so an addColumn and its QFETCH have to change
 * together. The inputs are literals passed straight to the decoding functions, except in the
 * wrapped-line test, which takes its text from a real /bin/sh. Rows with an empty std::optional
 * stand for a command that gave no output at all.
 */
#include "Core/Command/GatewaySafeRestartResponse.h"
#include "Core/Command/SafeGatewayChannelVerification.h"
#include "Core/Command/SafeGatewayConfigVerification.h"
#include "Core/Command/SafeGatewayRepairCapability.h"
#include "Core/Command/SafeGatewayRepairCommands.h"
#include "Core/Command/SafeGatewayShellResult.h"
#include "ExpectedFailureText.h"

#include <QProcess>
#include <QTest>

using ShellResultOption = std::optional<SafeGatewayShellResult>;

namespace {

// The capital in "Indefinitely" matters: it is the only mention of that word here, so the rows
// expecting support from this text also need it found regardless of case.
const QString helpWithSafe = QStringLiteral(
    "Options:\n  --safe  Restart only when no work is active, as long as gateway.reload.deferralTimeoutMs allows "
    "(0 = wait Indefinitely)\n  --json  Print JSON\n");

// Puts result between quotes but inserts counts as raw JSON, so counts has to be the text of an
// object. "safe" is fixed at false, so rows that decode this answer also show that an unsafe
// preflight alone does not reject it.
QString restartAnswer(const QString &result, const QString &counts, bool ok = true)
{
    return QStringLiteral("{\"ok\": %1, \"result\": \"%2\", \"preflight\": {\"safe\": false, \"counts\": %3}}")
        .arg(ok ? "true" : "false", result, counts);
}

} // namespace

class tst_SafeGatewayProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrappedLineReportsItsExitStatus_data();
    void wrappedLineReportsItsExitStatus();
    void decode_data();
    void decode();
    void deferralTimeout_data();
    void deferralTimeout();
    void dmScope_data();
    void dmScope();
    void capability_data();
    void capability();
    void response_data();
    void response();
    void dingTalkReady_data();
    void dingTalkReady();
};

// The status is that of the whole line as the shell sees it, and the output must come back without
// the marker.
void tst_SafeGatewayProtocol::wrappedLineReportsItsExitStatus_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ShellResultOption>("expected");
    QTest::newRow("success") << "echo hello 2>&1" << ShellResultOption(SafeGatewayShellResult{"hello", 0});
    // The parentheses make exit 3 end only a subshell, so the shell running the line carries on
    // with status 3.
    QTest::newRow("failure keeps its output") << "echo Error: nope; (exit 3)"
                                              << ShellResultOption(SafeGatewayShellResult{"Error: nope", 3});
    // Without pipefail a pipeline has the status of its last element, so the failure of false is
    // lost and 0 is right.
    QTest::newRow("status of the last pipeline element") << "false | true" << ShellResultOption(SafeGatewayShellResult{"", 0});
}

// A round trip: reportingExitStatus builds the line, a real shell runs it and decode reads the
// result, so the two ends cannot drift apart unnoticed.
void tst_SafeGatewayProtocol::wrappedLineReportsItsExitStatus()
{
    QFETCH(QString, command);
    QFETCH(ShellResultOption, expected);
    QProcess shell;
    shell.start("/bin/sh", {"-c", SafeGatewayRepairCommands::reportingExitStatus(command)});
    // Also false if the shell could not be started, so the output is not compared in that case.
    QVERIFY(shell.waitForFinished());
    QCOMPARE(SafeGatewayShellResult::decode(QString::fromUtf8(shell.readAllStandardOutput()).trimmed()), expected);
}

// Text before the last marker is the output, and the integer after it is the status. Without a
// readable integer the result is empty, never a status of 0.
void tst_SafeGatewayProtocol::decode_data()
{
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<ShellResultOption>("expected");
    const QString m = QString::fromLatin1(SafeGatewayShellResult::marker);
    QTest::newRow("line and 0") << std::optional("some text\n" + m + "0") << ShellResultOption(SafeGatewayShellResult{"some text", 0});
    QTest::newRow("127") << std::optional(m + "127") << ShellResultOption(SafeGatewayShellResult{"", 127});
    QTest::newRow("-1") << std::optional(m + "-1") << ShellResultOption(SafeGatewayShellResult{"", -1});
    // A blank and a plus sign before the number are accepted, and lines after the number are
    // dropped.
    QTest::newRow("+2 then more lines") << std::optional("x\n" + m + " +2\nlater") << ShellResultOption(SafeGatewayShellResult{"x", 2});
    QTest::newRow("no output") << std::optional<QString>() << ShellResultOption();
    QTest::newRow("no marker") << std::optional<QString>("text") << ShellResultOption();
    QTest::newRow("nothing after the marker") << std::optional("text\n" + m) << ShellResultOption();
    // 4294967296 is 2^32. Cut to 32 bits it would become 0 and pass for success, so the number has
    // to be refused as out of range.
    QTest::newRow("overflow") << std::optional(m + "4294967296") << ShellResultOption();
    QTest::newRow("not a number") << std::optional(m + "1a") << ShellResultOption();
    // A command may print the marker itself. Here the earlier marker and its 5 stay in the output,
    // and the status is the 0 after the last one.
    QTest::newRow("last marker counts") << std::optional("a " + m + "5\nb\n" + m + "0")
                                        << ShellResultOption(SafeGatewayShellResult{"a " + m + "5\nb", 0});
}

void tst_SafeGatewayProtocol::decode()
{
    QFETCH(std::optional<QString>, output);
    QFETCH(ShellResultOption, expected);
    QCOMPARE(SafeGatewayShellResult::decode(output), expected);
}

// The setting counts only as a number equal to zero. "+0" is not valid JSON and still counts,
// while a quoted zero, false, null and empty output do not, although loose conversions would turn
// them into 0.
void tst_SafeGatewayProtocol::deferralTimeout_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("expected");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("blanks around") << " \n0\n " << true;
    QTest::newRow("plus sign") << "+0" << true;
    QTest::newRow("0.0") << "0.0" << true;
    QTest::newRow("30000") << "30000" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("string") << "\"0\"" << false;
    QTest::newRow("error text") << "Error: config path not found" << false;
}

void tst_SafeGatewayProtocol::deferralTimeout()
{
    QFETCH(QString, output);
    QFETCH(bool, expected);
    QCOMPARE(SafeGatewayConfigVerification::isExpectedDeferralTimeout(output), expected);
}

// Quotes and surrounding blanks are optional, but the value must match in full: "shorter" and
// "longer JSON" rule out a prefix test in either direction.
void tst_SafeGatewayProtocol::dmScope_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("expected");
    QTest::newRow("JSON string") << "\"per-channel-peer\"" << true;
    QTest::newRow("bare text") << " per-channel-peer\n" << true;
    QTest::newRow("shorter") << "per-channel" << false;
    QTest::newRow("longer JSON") << "\"per-channel-peers\"" << false;
    QTest::newRow("other scope") << "\"main\"" << false;
}

void tst_SafeGatewayProtocol::dmScope()
{
    QFETCH(QString, output);
    QFETCH(bool, expected);
    QCOMPARE(SafeGatewayConfigVerification::isExpectedDMScope(output), expected);
}

// The help text decides, and the version is only reported. An old 2026.6.10 is supported with the
// right help, and a newer 2026.7.2 is refused without it.
void tst_SafeGatewayProtocol::capability_data()
{
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<std::optional<QString>>("help");
    QTest::addColumn<SafeGatewayRepairCapabilityState>("expected");
    using State = SafeGatewayRepairCapabilityState;
    QTest::newRow("offered") << std::optional<QString>("Orvane 2026.7.2") << std::optional(helpWithSafe)
                             << State::supported("2026.7.2");
    QTest::newRow("old version but right help") << std::optional<QString>("2026.6.10") << std::optional(helpWithSafe)
                                                << State::supported("2026.6.10");
    // The leading v and the bracketed part are dropped, but "-2" belongs to the version.
    QTest::newRow("build suffix kept") << std::optional<QString>("v2026.7.1-2 (abc)") << std::optional(helpWithSafe)
                                       << State::supported("2026.7.1-2");
    // 2026.7.2 is above the minimum of 2026.7.1-2, yet an upgrade is required because the help
    // does not mention waiting indefinitely.
    QTest::newRow("no indefinite") << std::optional<QString>("2026.7.2")
                                   << std::optional<QString>("--safe --json gateway.reload.deferralTimeoutMs")
                                   << State::upgradeRequired("2026.7.2", "2026.7.1-2");
    // "nothing" holds no version number, so the installed version is reported as absent.
    QTest::newRow("no key") << std::optional<QString>("nothing") << std::optional<QString>("--safe --json indefinite")
                            << State::upgradeRequired(std::nullopt, "2026.7.1-2");
    QTest::newRow("no output") << std::optional<QString>() << std::optional<QString>()
                               << State::upgradeRequired(std::nullopt, "2026.7.1-2");
}

void tst_SafeGatewayProtocol::capability()
{
    QFETCH(std::optional<QString>, version);
    QFETCH(std::optional<QString>, help);
    QFETCH(SafeGatewayRepairCapabilityState, expected);
    QCOMPARE(SafeGatewayRepairCapability::evaluate(version, help), expected);
}

// An empty error means decoding must succeed, "*" accepts any error, and other text must match
// exactly. Rows that expect an error fill the last two columns with 0, which is not read.
void tst_SafeGatewayProtocol::response_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("disposition");
    QTest::addColumn<qint64>("activeCount");
    // The JSON is found between other lines of output. With no totalActive the counts are added
    // up: 2 + 3 = 5.
    QTest::newRow("deferred, summed") << "log line\n" + restartAnswer("deferred", "{\"queueSize\": 2, \"activeTasks\": 3}") + "\nbye"
                                      << "" << int(GatewaySafeRestartDisposition::Deferred) << qint64(5);
    // A given total replaces the sum, so the result is 1 and not 5.
    QTest::newRow("totalActive wins") << restartAnswer("coalesced", "{\"queueSize\": 2, \"activeTasks\": 3, \"totalActive\": 1}")
                                      << "" << int(GatewaySafeRestartDisposition::Coalesced) << qint64(1);
    // A negative total becomes 0. It does not fall back to the parts, which would give 2.
    QTest::newRow("negative total") << restartAnswer("scheduled", "{\"queueSize\": 2, \"totalActive\": -4}") << ""
                                    << int(GatewaySafeRestartDisposition::Scheduled) << qint64(0);
    // Each part is raised to 0 before adding: 0 + 1 = 1, where a plain sum would give -1.
    QTest::newRow("negative parts") << restartAnswer("scheduled", "{\"queueSize\": -2, \"cronRuns\": 1}") << ""
                                    << int(GatewaySafeRestartDisposition::Scheduled) << qint64(1);
    QTest::newRow("no JSON") << "Error: gateway is not running" << "Safe restart did not return JSON" << 0 << qint64(0);
    // Both braces are present but in the wrong order, so a slice from the opening to the closing
    // one would have a negative length.
    QTest::newRow("brace order") << "} {" << "Safe restart did not return JSON" << 0 << qint64(0);
    // The result is a known one, so ok being false is what rejects this answer.
    QTest::newRow("not accepted") << restartAnswer("scheduled", "{}", false) << "Safe restart was not accepted" << 0 << qint64(0);
    QTest::newRow("unknown result") << restartAnswer("later", "{}") << "*" << 0 << qint64(0);
    QTest::newRow("no counts") << "{\"ok\": true, \"result\": \"scheduled\", \"preflight\": {\"safe\": true}}" << "*" << 0 << qint64(0);
    QTest::newRow("no preflight") << "{\"ok\": true, \"result\": \"scheduled\"}" << "*" << 0 << qint64(0);
    // A fractional count is an error and is not rounded.
    QTest::newRow("count not integral") << restartAnswer("deferred", "{\"queueSize\": 1.5}") << "*" << 0 << qint64(0);
}

void tst_SafeGatewayProtocol::response()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, disposition);
    QFETCH(qint64, activeCount);
    const auto decoded = GatewaySafeRestartResponse::decodeCLIOutput(output);
    if (!error.isEmpty()) {
        // This comes first because error() may only be read when there is no value.
        QVERIFY(!decoded);
        if (error != QLatin1String("*"))
            QCOMPARE(decoded.error(), error);
        // The checks below dereference decoded, which holds no value here.
        return;
    }
    VERIFY_HAS_VALUE(decoded);
    QCOMPARE(int(decoded->disposition), disposition);
    QCOMPARE(decoded->activeCount(), activeCount);
}

// Only the first DingTalk line is judged. It must say enabled and configured, and no sign of
// trouble may appear in it; "running" is not required, as the connector row shows.
void tst_SafeGatewayProtocol::dingTalkReady_data()
{
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<bool>("ready");
    QTest::newRow("ready, any case") << std::optional<QString>("Channels:\n  - DingTalk default: enabled, configured, running")
                                     << true;
    QTest::newRow("connector") << std::optional<QString>("- dingtalk-connector main: enabled, configured") << true;
    // "not configured" contains "configured", so a bare search for the word would accept this
    // line.
    QTest::newRow("not configured") << std::optional<QString>("- dingtalk default: enabled, not configured") << false;
    QTest::newRow("not linked") << std::optional<QString>("- dingtalk a: enabled, configured, not linked") << false;
    QTest::newRow("disconnected") << std::optional<QString>("- dingtalk a: enabled, configured, disconnected") << false;
    QTest::newRow("error") << std::optional<QString>("- dingtalk a: enabled, configured, error: token") << false;
    QTest::newRow("no DingTalk line") << std::optional<QString>("- telegram a: enabled, configured") << false;
    // The second account would pass by itself, but the disabled first one settles the answer.
    QTest::newRow("only the first counts")
        << std::optional<QString>("- dingtalk a: disabled\n- dingtalk b: enabled, configured") << false;
    QTest::newRow("no output") << std::optional<QString>() << false;
}

void tst_SafeGatewayProtocol::dingTalkReady()
{
    QFETCH(std::optional<QString>, output);
    QFETCH(bool, ready);
    QCOMPARE(SafeGatewayChannelVerification::isDingTalkReady(output), ready);
}

QTEST_GUILESS_MAIN(tst_SafeGatewayProtocol)
#include "tst_SafeGatewayProtocol.moc"
