#include "Core/Command/LaunchAgentPlist.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Core/Update/OrvaneCoreUpgradeFailureMemory.h"
#include "Core/Update/OrvaneCoreUpgradeInflightMarker.h"
#include "Core/Update/OrvaneCoreUpgradePolicy.h"
#include "Core/Update/OrvanePostInstallLaunchPolicy.h"
#include "Core/Update/OrvaneUpgradeReadiness.h"
#include "Shared/Models/DingTalkChannelConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using Kind = OrvaneCoreUpgradeEligibility::Kind;

class tst_UpgradeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Force lifts a single condition, that the gateway is serving. The forced rows with no
    // version, a newer core or a different old core are still refused. Eligible rows leave the
    // reason empty because policy() then compares the payload with the running version.
    void policy_data()
    {
        QTest::addColumn<QString>("running"); // "<none>" for no version
        QTest::addColumn<bool>("serving");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<QString>("reason");

        const QString blind = "Cannot determine the running Orvane version; skipping rather than swapping blind";
        const QString notServing = "Skipping core upgrade: gateway is not serving; wait until idle and healthy";
        QTest::newRow("old core serving") << "2026.6.10" << true << false << true << "";
        QTest::newRow("old core silent") << "2026.6.10" << false << false << false << notServing;
        QTest::newRow("old core silent, forced") << "2026.6.10" << false << true << true << "";
        // Read as 2026.6.10 despite the prefix, the extra part and the suffix. The payload must
        // still carry the text exactly as given, not a normalised form.
        QTest::newRow("leading v, fourth part, suffix") << "v2026.6.10.0-beta" << true << false << true << "";
        QTest::newRow("no version") << "<none>" << true << true << false << blind;
        QTest::newRow("empty version") << "" << true << true << false << blind;
        QTest::newRow("same as shipped")
            << "2026.7.2" << true << false << false << "Orvane core 2026.7.2 is already current for bundled 2026.7.2";
        QTest::newRow("newer than shipped")
            << "2026.8.0" << true << true << false << "Orvane core 2026.8.0 is already current for bundled 2026.7.2";
        // Being older than the bundled version is not enough. 2026.5.2 is refused even with force,
        // since 2026.6.10 is the one accepted source.
        QTest::newRow("another old core")
            << "2026.5.2" << true << true << false
            << "Skipping core upgrade: running 2026.5.2 is not 2026.6.10; only that source is in scope for bundled 2026.7.2";
    }

    void policy()
    {
        QFETCH(QString, running);
        QFETCH(bool, serving);
        QFETCH(bool, force);
        QFETCH(bool, eligible);
        QFETCH(QString, reason);
        // Only the marker becomes an absent version. The empty string stays a present but empty
        // value, so the two rows reach the policy as different inputs even though both are
        // refused.
        const std::optional<QString> version = running == "<none>" ? std::nullopt : std::optional(running);
        const OrvaneCoreUpgradeEligibility verdict =
            OrvaneCoreUpgradePolicy::eligibility(version, "2026.7.2", serving, force);
        QCOMPARE(verdict.isEligible(), eligible);
        // The payload has two meanings: the running version when eligible, the refusal text
        // otherwise. Check isEligible() before reading it.
        QCOMPARE(verdict.payload, eligible ? running : reason);
    }

    // The pid may come from a quoted PID entry, a plain "pid =" line or a table row that carries
    // the gateway's label. Other digits must not be taken, such as the 113 in the error text or
    // the 4242 beside a different label.
    void launchdPid_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("pid"); // 0: none

        QTest::newRow("list form") << "{\n\t\"Label\" = \"ai.orvane.gateway\";\n\t\"PID\" = 4242;\n};" << qint64(4242);
        QTest::newRow("print form") << "gui/0/ai.orvane.gateway = {\n\tstate = running\n\tpid = 4242\n}" << qint64(4242);
        QTest::newRow("tabular row") << "PID\tStatus\tLabel\n4242\t0\tai.orvane.gateway" << qint64(4242);
        QTest::newRow("tabular row without process") << "-\t0\tai.orvane.gateway" << qint64(0);
        QTest::newRow("service missing, digits elsewhere")
            << "Could Not Find Service \"ai.orvane.gateway\" in domain for port 113" << qint64(0);
        // A zero pid is no process, but it does not end the search: the table row after it still
        // supplies 77.
        QTest::newRow("PID zero, then a tabular row") << "\"PID\" = 0;\n77 0 ai.orvane.gateway" << qint64(77);
        QTest::newRow("no usable line") << "{\n\t\"LastExitStatus\" = 0;\n};" << qint64(0);
        QTest::newRow("other label") << "4242\t0\tcom.example.other" << qint64(0);
    }

    void launchdPid()
    {
        QFETCH(QString, output);
        QFETCH(qint64, pid);
        QCOMPARE(OrvanePostInstallLaunchPolicy::launchdPid(output).value_or(0), pid);
        // Absent output is accepted and gives no pid, so a caller need not test for it first.
        QCOMPARE(OrvanePostInstallLaunchPolicy::launchdPid(std::nullopt), std::nullopt);
    }

    // The text is matched without regard to case, but the phrase is used as given, so it must be
    // passed in lower case. The result is the first matching line, trimmed and in its own
    // spelling.
    void lineMatching_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line"); // "<none>" when nothing matches

        QTest::newRow("second line, own case, trimmed")
            << "config is invalid" << "all good\n   Config is INVALID: bad key  \n" << "Config is INVALID: bad key";
        // Differs from the text only in its capital C and still finds nothing, which pins down the
        // lower-case requirement on the phrase.
        QTest::newRow("capital phrase never matches") << "Config is invalid" << "config is invalid" << "<none>";
        QTest::newRow("empty text") << "config is invalid" << "" << "<none>";
        QTest::newRow("first of several")
            << "must not have additional properties" << "\n\nx: must not have additional properties (a)\ny: must not have additional properties (b)"
            << "x: must not have additional properties (a)";
    }

    void lineMatching()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(OrvaneUpgradeReadiness::lineMatching(phrase, text).value_or("<none>"), line);
    }

    // Decoding is strict about the keys it needs and tolerant of others. A missing count, a count
    // given as the string "2" or a date given as ISO text rejects the whole record, while the
    // unknown key x is ignored.
    void failureMemoryJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("all keys")
            << QByteArray(R"({"targetVersion":"2026.7.2","appVersion":"1.0","failureCount":2,"lastFailure":2001.5})") << true;
        QTest::newRow("extra key")
            << QByteArray(R"({"targetVersion":"2026.7.2","appVersion":"1.0","failureCount":2,"lastFailure":2001.5,"x":1})")
            << true;
        QTest::newRow("no count") << QByteArray(R"({"targetVersion":"2026.7.2","appVersion":"1.0","lastFailure":2001.5})")
                                  << false;
        QTest::newRow("ISO date")
            << QByteArray(
                   R"({"targetVersion":"2026.7.2","appVersion":"1.0","failureCount":2,"lastFailure":"2001-01-01T00:33:21Z"})")
            << false;
        QTest::newRow("count as text")
            << QByteArray(R"({"targetVersion":"2026.7.2","appVersion":"1.0","failureCount":"2","lastFailure":2001})") << false;
        QTest::newRow("not JSON") << QByteArray("garbage") << false;
    }

    void failureMemoryJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const std::optional<OrvaneCoreUpgradeFailureMemory> memory = OrvaneCoreUpgradeFailureMemory::decode(json);
        QCOMPARE(memory.has_value(), decodes);
        // A rejected record has no value, so the field checks below must not be reached.
        if (!decodes)
            return;
        QCOMPARE(memory->failureCount, 2);
        // 2001.5 seconds after 2001-01-01T00:00:00Z
        QCOMPARE(memory->lastFailure, QDateTime(QDate(2001, 1, 1), QTime(0, 33, 21, 500), Qt::UTC));
    }

    // Dates are stored as seconds counted from the start of 2001 in UTC, not from 1970. 00:33:21
    // is 33 * 60 + 21 = 2001 seconds; a Unix time would have been 978309201. Changing the base
    // would make records already on disk decode to wrong dates.
    void recordsEncodeSecondsSince2001()
    {
        const QDateTime when(QDate(2001, 1, 1), QTime(0, 33, 21), Qt::UTC);
        const OrvaneCoreUpgradeInflightMarker marker{"2026.7.2", "/home/u/.orvane/core-upgrade-backups/orvane-x", when};
        const QJsonObject json = QJsonDocument::fromJson(marker.encode()).object();
        QCOMPARE(json.value("startedAt").toDouble(), 2001.0);
        QCOMPARE(json.value("backupRoot").toString(), "/home/u/.orvane/core-upgrade-backups/orvane-x");
        // Encoding and decoding must restore an equal marker, so a new field has to be handled in
        // both directions.
        QCOMPARE(OrvaneCoreUpgradeInflightMarker::decode(marker.encode()), marker);

        const OrvaneCoreUpgradeFailureMemory memory{"2026.7.2", "1.0", 3, when};
        QCOMPARE(QJsonDocument::fromJson(memory.encode()).object().value("lastFailure").toDouble(), 2001.0);
        QCOMPARE(OrvaneCoreUpgradeFailureMemory::decode(memory.encode()), memory);
    }

    // Blank output reads as "ok" even with exit code 5. The caller's quiet wording is used when
    // the code is 3; with code 5 the same text is returned trimmed, so the exit code decides and
    // not the 3 inside the message.
    void describeLaunchctl_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");

        QTest::newRow("blanks") << "  \n " << 5 << "ok";
        QTest::newRow("error 3 quiet") << "Boot-out failed: 3: No such process\n" << 3 << "already unloaded";
        QTest::newRow("error 3, other code") << "Boot-out failed: 3: No such process\n" << 5
                                             << "Boot-out failed: 3: No such process";
    }

    void describeLaunchctl()
    {
        QFETCH(QString, output);
        QFETCH(int, code);
        QFETCH(QString, words);
        QCOMPARE(OrvaneCoreUpgradeCoordinator::describeLaunchctl(output, code, "already unloaded"), words);
    }

    // The config is edited in place. Rejected keys go from both DingTalk channels and from each
    // account object, while the same key under slack stays, and account b is left alone because it
    // is a number.
    void dingTalkKeysAreStrippedFromChannelsAndAccounts()
    {
        QJsonObject config = QJsonDocument::fromJson(R"({
            "channels": {
                "dingtalk": {"robotCode": "r", "clientId": "c", "accounts": {"a": {"requireMention": true, "name": "n"}, "b": 3}},
                "dingtalk-connector": {"enableAICard": true},
                "slack": {"robotCode": "kept"}
            },
            "other": 1
        })").object();
        QVERIFY(DingTalkChannelConfig::stripRejectedKeys(config));
        const QJsonObject channels = config.value("channels").toObject();
        QCOMPARE(channels.value("dingtalk").toObject(),
                 QJsonDocument::fromJson(R"({"clientId": "c", "accounts": {"a": {"name": "n"}, "b": 3}})").object());
        // A channel that loses its last key remains as an empty object and is not removed.
        QCOMPARE(channels.value("dingtalk-connector").toObject(), QJsonObject());
        QCOMPARE(channels.value("slack").toObject().value("robotCode").toString(), "kept");

        // A second pass must report no change and leave the config equal, so a caller can use the
        // result to decide whether a write is needed.
        QJsonObject clean = config;
        QVERIFY(!DingTalkChannelConfig::stripRejectedKeys(clean));
        QCOMPARE(clean, config);
        // A channels value that is not an object is passed over and counts as unchanged.
        QJsonObject noChannels{{"channels", 5}};
        QVERIFY(!DingTalkChannelConfig::stripRejectedKeys(noChannels));
    }

    // Lookups see just the top-level dictionary. The nested ProgramArguments comes later in the
    // text, so a parser that flattened the levels could return "inner" in place of the real
    // command.
    void launchAgentProgramArguments()
    {
        // The XML declaration follows the opening parenthesis directly because XML allows nothing,
        // not even a line break, before it.
        const QByteArray xml = R"(<?xml version="1.0"?><plist version="1.0"><dict>
            <key>Label</key><string>ai.orvane.gateway</string>
            <key>ProgramArguments</key><array><string>/n/node</string><string>/a b/orvane.mjs</string></array>
            <key>EnvironmentVariables</key><dict><key>ProgramArguments</key><array><string>inner</string></array></dict>
            <key>Mixed</key><array><string>x</string><integer>1</integer></array>
            <key>StandardOutPath</key><string>/l/out.log</string>
        </dict></plist>)";
        const LaunchAgentPlist plist = LaunchAgentPlist::parse(xml);
        QCOMPARE(plist.stringArray("ProgramArguments"), QStringList({"/n/node", "/a b/orvane.mjs"}));
        // One integer makes the whole array unusable as a string list. The result is absent, not a
        // shortened list holding just "x".
        QCOMPARE(plist.stringArray("Mixed"), std::nullopt);
        QCOMPARE(plist.string("StandardOutPath"), QString("/l/out.log"));
        QCOMPARE(plist.string("Label"), QString("ai.orvane.gateway"));
    }
};

QTEST_GUILESS_MAIN(tst_UpgradeRules)
#include "tst_UpgradeRules.moc"
