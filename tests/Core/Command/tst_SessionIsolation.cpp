/*
 * Checks a rewrite of JSON settings at three levels. Table-driven tests first call
 * SessionIsolationConfig on objects in memory and compare the values that come back. The bootstrap
 * tests then put a file into a TestHome, run applyIfNeeded with a scripted command line, and look
 * at the outcome, the commands asked for and the bytes left on disk. The last test goes through
 * OrvaneService and reads its log. The tests share no changing state, so their order does not
 * matter.
 */
#include "Core/Command/OrvaneService.h"
#include "Core/Command/SessionIsolationBootstrap.h"
#include "Core/Command/SessionIsolationConfig.h"

#include "FakeShell.h"
#include "ScriptedCli.h"
#include "TestHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <unistd.h>

using Outcome = SessionIsolationBootstrapOutcome;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object without any
// warning, so a typo in a test row shows up as a strange comparison and not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A configuration that needs no change. satisfiedWhen swaps out its gateway part, and the
// bootstrap tests write it to disk as it stands.
const char *satisfiedConfig = R"({
  "session": {"dmScope": "per-channel-peer", "reset": {"mode": "idle", "idleMinutes": 5256000}},
  "gateway": {"reload": {"deferralTimeoutMs": 0}}
})";

} // namespace

class tst_SessionIsolation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void globalReset_data();
    void globalReset();
    void channelOverrides_data();
    void channelOverrides();
    void satisfiedWhen_data();
    void satisfiedWhen();
    void dingTalkFoundInChannelsOrPlugins();
    void bootstrapOutcomes_data();
    void bootstrapOutcomes();
    void satisfiedFileKeepsItsFormatting();
    void dingTalkAsksForASafeRestart();
    void serviceLogsTheOutcome();
};

// The minimum is 5256000 minutes, which is 3650 days. Rows pair a reset object with what apply
// must turn it into: the mode ends as idle and the minutes are raised where they fall short.
void tst_SessionIsolation::globalReset_data()
{
    QTest::addColumn<QJsonObject>("reset");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("daily, no minutes, extra key kept") << json(R"({"mode": "daily", "atHour": 4})")
                                                       << json(R"({"mode": "idle", "idleMinutes": 5256000, "atHour": 4})");
    // 6000000 is already above 5256000, so a longer time is kept and not lowered to the minimum.
    QTest::newRow("idle long enough") << json(R"({"mode": "idle", "idleMinutes": 6000000})")
                                      << json(R"({"mode": "idle", "idleMinutes": 6000000})");
    QTest::newRow("idle 60") << json(R"({"mode": "idle", "idleMinutes": 60})")
                             << json(R"({"mode": "idle", "idleMinutes": 5256000})");
    // The digits would be long enough as a number, but text does not count as one and is replaced
    // by the minimum.
    QTest::newRow("minutes as digits text") << json(R"({"mode": "idle", "idleMinutes": "6000000"})")
                                            << json(R"({"mode": "idle", "idleMinutes": 5256000})");
    // 1e300 fits no integer type, so the comparison has to be made without a narrowing conversion
    // that could turn it into a small or negative value.
    QTest::newRow("huge minutes count as long") << json(R"({"mode": "idle", "idleMinutes": 1e300})")
                                                << json(R"({"mode": "idle", "idleMinutes": 1e300})");
    // Mode and minutes are judged separately here: the mode changes while 6000000 stays. A channel
    // override in the same situation loses its minutes, as the next table shows.
    QTest::newRow("daily with long minutes keeps them") << json(R"({"mode": "daily", "idleMinutes": 6000000})")
                                                        << json(R"({"mode": "idle", "idleMinutes": 6000000})");
}

void tst_SessionIsolation::globalReset()
{
    QFETCH(QJsonObject, reset);
    QFETCH(QJsonObject, expected);
    // Nothing but the reset is given. The isSatisfied check below therefore passes only if apply
    // also adds the other settings it asks for, such as the gateway's deferral time-out.
    QJsonObject config{{"session", QJsonObject{{"reset", reset}}}};
    SessionIsolationConfig::apply(config);
    QCOMPARE(config.value("session").toObject().value("reset").toObject(), expected);
    QVERIFY(SessionIsolationConfig::isSatisfied(config));
}

// The allowed column judges the overrides as they come in; the upgraded column is what they must
// become, which equals the input when nothing stands in the way.
void tst_SessionIsolation::channelOverrides_data()
{
    QTest::addColumn<QJsonObject>("overrides");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QJsonObject>("upgraded");
    // 9000000 is more than enough, yet a daily override is set to exactly 5256000 along with its
    // new mode.
    QTest::newRow("daily with minutes") << json(R"({"telegram": {"mode": "daily", "idleMinutes": 9000000}})") << false
                                        << json(R"({"telegram": {"mode": "idle", "idleMinutes": 5256000}})");
    QTest::newRow("idle too short") << json(R"({"slack": {"mode": "idle", "idleMinutes": 10, "x": 1}})") << false
                                    << json(R"({"slack": {"mode": "idle", "idleMinutes": 5256000, "x": 1}})");
    // An override counts against long idling when its mode is daily, or idle with too few minutes.
    // Here "c" has one minute but no mode, so it is neither refused nor changed.
    QTest::newRow("other mode and non-objects left alone")
        << json(R"({"a": {"mode": "never"}, "b": 5, "c": {"idleMinutes": 1}})") << true
        << json(R"({"a": {"mode": "never"}, "b": 5, "c": {"idleMinutes": 1}})");
}

void tst_SessionIsolation::channelOverrides()
{
    QFETCH(QJsonObject, overrides);
    QFETCH(bool, allowed);
    QFETCH(QJsonObject, upgraded);
    // Both functions take the session object, not the whole configuration. The upgrade hands back
    // a new session and leaves this const one alone.
    const QJsonObject session{{"resetByChannel", overrides}};
    QCOMPARE(SessionIsolationConfig::channelOverridesAllowLongIdle(session), allowed);
    QCOMPARE(SessionIsolationConfig::upgradedChannelOverrides(session).value("resetByChannel").toObject(), upgraded);
}

void tst_SessionIsolation::satisfiedWhen_data()
{
    QTest::addColumn<QJsonObject>("gateway");
    QTest::addColumn<bool>("satisfied");
    QTest::newRow("0") << json(R"({"reload": {"deferralTimeoutMs": 0}})") << true;
    QTest::newRow("0.0") << json(R"({"reload": {"deferralTimeoutMs": 0.0}})") << true;
    // A JSON false is accepted as zero, whereas the text "0" below is not.
    QTest::newRow("false") << json(R"({"reload": {"deferralTimeoutMs": false}})") << true;
    QTest::newRow("absent") << json(R"({"reload": {}})") << false;
    QTest::newRow("30000") << json(R"({"reload": {"deferralTimeoutMs": 30000}})") << false;
    QTest::newRow("text 0") << json(R"({"reload": {"deferralTimeoutMs": "0"}})") << false;
}

void tst_SessionIsolation::satisfiedWhen()
{
    QFETCH(QJsonObject, gateway);
    QFETCH(bool, satisfied);
    QJsonObject config = json(satisfiedConfig);
    // Replaces the whole gateway object, so the rest of the configuration stays satisfied and the
    // row alone decides the result.
    config.insert("gateway", gateway);
    QCOMPARE(SessionIsolationConfig::isSatisfied(config), satisfied);
    // The return value tells whether the configuration needed changing, so it must be the opposite
    // of the check made just before.
    QCOMPARE(SessionIsolationConfig::apply(config), !satisfied);
    // This asks more of the "false" row: apply reports no change there, but the value must still
    // end up as the number 0, because a JSON boolean does not compare equal to it.
    QCOMPARE(config.value("gateway").toObject().value("reload").toObject().value("deferralTimeoutMs"), QJsonValue(0));
}

void tst_SessionIsolation::dingTalkFoundInChannelsOrPlugins()
{
    // The presence of the key decides, not its value: an empty object counts here and a null
    // counts below.
    QVERIFY(SessionIsolationConfig::hasDingTalk(json(R"({"plugins": {"entries": {"dingtalk-connector": {}}}})")));
    QVERIFY(SessionIsolationConfig::hasDingTalk(json(R"({"channels": {"dingtalk": null}})")));
    QVERIFY(!SessionIsolationConfig::hasDingTalk(json(R"({"channels": {"telegram": {}}, "plugins": []})")));
}

void tst_SessionIsolation::bootstrapOutcomes_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<Outcome>("expected");
    QTest::addColumn<bool>("written");
    // A missing file is no error, and it must not be created either.
    QTest::newRow("no file") << QByteArray() << false << Outcome::of(Outcome::Kind::AlreadyCorrect) << false;
    QTest::newRow("satisfied") << QByteArray(satisfiedConfig) << false << Outcome::of(Outcome::Kind::AlreadyCorrect) << false;
    QTest::newRow("needs settings, no DingTalk") << QByteArray("{\"agents\": {}}") << false
                                                 << Outcome::of(Outcome::Kind::WroteConfigOnly) << true;
    // The trailing comma makes this invalid JSON. An unreadable file is reported and left as it
    // is, so a user's hand-edited settings are not overwritten.
    QTest::newRow("not JSON") << QByteArray("{\"a\": 1,}") << false << Outcome::of(Outcome::Kind::ConfigUnreadable) << false;
    QTest::newRow("top-level array") << QByteArray("[]") << false << Outcome::of(Outcome::Kind::ConfigUnreadable) << false;
    // DingTalk is configured here, so a successful write could lead on to a restart; the failed
    // write has to end the run before any command.
    QTest::newRow("write fails") << QByteArray("{\"channels\": {\"dingtalk\": {}}}") << true
                                 << Outcome::of(Outcome::Kind::WriteFailed) << false;
}

void tst_SessionIsolation::bootstrapOutcomes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readOnlyFolder);
    QFETCH(Outcome, expected);
    QFETCH(bool, written);
    // Root ignores permission bits, so the write would succeed and the row would fail for the
    // wrong reason.
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("permissions do not stop root from writing");
    TestHome home;
    const QString path = home.filePath(".orvane/orvane.json");
    QDir().mkpath(home.filePath(".orvane"));
    if (!file.isEmpty())
        home.writeFile(".orvane/orvane.json", file);
    // The folder loses its write permission, not the file, so no new file can be created in it or
    // renamed into place. This has to follow writeFile, which needs to create the file there.
    if (readOnlyFolder)
        QFile::setPermissions(home.filePath(".orvane"), QFile::ReadOwner | QFile::ExeOwner);
    ScriptedCli cli;
    const Outcome outcome = QCoro::waitFor(SessionIsolationBootstrap::applyIfNeeded(
        path, cli.function(), []() -> QCoro::Task<bool> { co_return true; }));
    // Restored before the first comparison, because a failing QCOMPARE returns at once and would
    // leave a folder whose contents cannot be deleted.
    QFile::setPermissions(home.filePath(".orvane"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(outcome, expected);
    QCOMPARE(cli.lines(), QStringList());
    const QByteArray after = home.readFile(".orvane/orvane.json");
    QCOMPARE(after != file, written);
    if (written)
        QVERIFY(SessionIsolationConfig::isSatisfied(QJsonDocument::fromJson(after).object()));
}

void tst_SessionIsolation::satisfiedFileKeepsItsFormatting()
{
    TestHome home;
    // Joined onto one line but with the spaces after the colons kept. Neither of QJsonDocument's
    // output formats looks like this, so any rewrite would change the bytes even if the values
    // stayed the same.
    const QByteArray compact = QByteArray(satisfiedConfig).replace("\n", "").replace("  ", "");
    home.writeFile(".orvane/orvane.json", compact);
    ScriptedCli cli;
    QCoro::waitFor(SessionIsolationBootstrap::applyIfNeeded(home.filePath(".orvane/orvane.json"), cli.function(),
                                                            []() -> QCoro::Task<bool> { co_return true; }));
    QCOMPARE(home.readFile(".orvane/orvane.json"), compact);
}

void tst_SessionIsolation::dingTalkAsksForASafeRestart()
{
    TestHome home;
    home.writeFile(".orvane/orvane.json", R"({"channels": {"dingtalk": {"enabled": true}}})");
    ScriptedCli cli;
    // The replies lead the bootstrap through a version check, the help text and the settings in
    // force to the restart itself, which answers "scheduled".
    cli.on("--version", std::optional<QString>("2026.7.2"));
    cli.on("restart --help", std::optional(safeRestartHelp));
    cli.settingsInForce();
    cli.on("restart --safe", std::optional(safeRestartAnswer("scheduled")));
    const Outcome outcome = QCoro::waitFor(SessionIsolationBootstrap::applyIfNeeded(
        home.filePath(".orvane/orvane.json"), cli.function(), []() -> QCoro::Task<bool> { co_return true; }));
    QCOMPARE(outcome, Outcome::of(Outcome::Kind::Scheduled));
    QCOMPARE(cli.count("--safe --json"), 1);

    // The older version gets the settings but no restart. The file is written anew because the
    // first run already corrected it, and this time DingTalk is found through its plugin entry.
    ScriptedCli old;
    old.on("--version", std::optional<QString>("2026.6.10"));
    home.writeFile(".orvane/orvane.json", R"({"plugins": {"entries": {"dingtalk-connector": {}}}})");
    QCOMPARE(QCoro::waitFor(SessionIsolationBootstrap::applyIfNeeded(home.filePath(".orvane/orvane.json"), old.function(),
                                                                     []() -> QCoro::Task<bool> { co_return true; })),
             Outcome::of(Outcome::Kind::WroteConfigOnly));
    QCOMPARE(old.count("--safe --json"), 0);
}

void tst_SessionIsolation::serviceLogsTheOutcome()
{
    TestHome home;
    home.writeFile(".orvane/orvane.json", "{}");
    FakeShell shell;
    OrvaneService service(nullptr);
    service.setShellRunner(shell.function());
    // No path is passed, so the service has to find the file in the home made above. An empty
    // object needs settings and has no DingTalk, hence wroteConfigOnly; the second call reads what
    // the first one wrote and finds it correct.
    QCoro::waitFor(service.applySessionIsolationIfNeeded());
    QVERIFY(service.logs().last().endsWith("] Session isolation bootstrap: wroteConfigOnly"));
    QCoro::waitFor(service.applySessionIsolationIfNeeded());
    QVERIFY(service.logs().last().endsWith("] Session isolation bootstrap: alreadyCorrect"));
    // The rewritten file must not be readable by other users of the machine.
    QVERIFY((QFile::permissions(home.filePath(".orvane/orvane.json")) & QFile::ReadOther) == 0);
}

QTEST_GUILESS_MAIN(tst_SessionIsolation)
#include "tst_SessionIsolation.moc"
