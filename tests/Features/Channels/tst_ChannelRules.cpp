/*
 * Checks the channel rules on plain strings and JSON literals: which configuration entry DingTalk
 * uses, which keys are stripped from it, how status text turns into channel entries, how command
 * lines are quoted and how results are judged. A slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name once per row, where QFETCH reads the columns by name and type.
 * The helpers at the top build inputs and flatten results, so that a failed comparison prints
 * readable text. The last slot drives a list view model through overlapping loads, where the
 * values returned by beginLoad decide which result is kept.
 */
#include "Features/Channels/Services/ChannelCommands.h"
#include "Features/Channels/ViewModels/ChannelListViewModel.h"
#include "Shared/Models/DingTalkChannelConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse, or whose top level is an array, yields an empty object without a
// failure, so a typo in a row shows up as an unexpected {} in the comparison.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Gives the entry a fresh random id, so two calls with the same arguments still differ by id. The
// account is fixed to "default"; a test that needs another one overwrites the field afterwards.
ChannelInfo channel(const QString &name, bool configured, bool linked)
{
    ChannelInfo info;
    info.id = QUuid::createUuid();
    info.name = name;
    info.account = u"default"_s;
    info.enabled = true;
    info.configured = configured;
    info.linked = linked;
    return info;
}

// Joins name and account in list order, such as "Telegram work", so one comparison covers both
// content and order. Ids are left out because channel() makes new ones on each run.
QStringList namesOf(const QList<ChannelInfo> &channels)
{
    QStringList names;
    for (const ChannelInfo &info : channels)
        names.append(info.name + u' ' + info.account);
    return names;
}

// One text serves two tests: statusLoadError must pull out the detail line, and parseChannelStatus
// must find no channel in it, although that line holds a "- " mark and a colon.
const QString invalidBox = u"Orvane config is invalid: /h/.orvane/orvane.json\n│\n"
                           "│ - channels.dingtalk: must not have additional properties (robotCode)\n│\n"
                           "Run \"orvane doctor\" for details."_s;

} // namespace

// The DingTalk configuration rules and the reading of the core's channel status.
class tst_ChannelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "dingtalk" wins if its value is an object, else "dingtalk-connector" if that is one, else
    // "dingtalk" again as the default.
    void resolvedConfigKey_data()
    {
        QTest::addColumn<QJsonObject>("channels");
        QTest::addColumn<QString>("key");
        QTest::newRow("no channels") << QJsonObject() << u"dingtalk"_s;
        QTest::newRow("neither key") << json(R"({"feishu": {}})") << u"dingtalk"_s;
        QTest::newRow("connector only") << json(R"({"dingtalk-connector": {}})") << u"dingtalk-connector"_s;
        QTest::newRow("both") << json(R"({"dingtalk": {}, "dingtalk-connector": {}})") << u"dingtalk"_s;
        // A value of the wrong type counts as absent: "dingtalk" holds the string "x", so the
        // connector entry is chosen.
        QTest::newRow("dingtalk not an object")
            << json(R"({"dingtalk": "x", "dingtalk-connector": {}})") << u"dingtalk-connector"_s;
        // The connector fails the same object check, so the answer is the default key even though
        // the input does not contain it.
        QTest::newRow("connector not an object") << json(R"({"dingtalk-connector": true})") << u"dingtalk"_s;
    }
    void resolvedConfigKey()
    {
        QFETCH(QJsonObject, channels);
        QFETCH(QString, key);
        QCOMPARE(DingTalkChannelConfig::resolvedConfigKey(channels), key);
    }

    // The changed column is the expected return value, kept apart from the expected object so that
    // a wrong report is caught even when the edit is right.
    void stripRejectedKeys_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<bool>("changed");
        // One rejected key on each level: robotCode goes from the entry and enableAICard from
        // account "a", while clientId and x stay.
        QTest::newRow("both levels") << json(R"({"channels": {"dingtalk": {"robotCode": "r", "clientId": "c",
                                              "accounts": {"a": {"enableAICard": true, "x": 1}}}}})")
                                     << json(R"({"channels": {"dingtalk": {"clientId": "c",
                                              "accounts": {"a": {"x": 1}}}}})")
                                     << true;
        // Both entries are cleaned, not just the one resolvedConfigKey would pick. An entry
        // emptied this way stays as {} and is not removed.
        QTest::newRow("both entries") << json(R"({"channels": {"dingtalk": {"requireMention": true},
                                               "dingtalk-connector": {"robotCode": "r"}}})")
                                      << json(R"({"channels": {"dingtalk": {}, "dingtalk-connector": {}}})") << true;
        // The same key that is stripped from a DingTalk entry stays under another channel, and the
        // call reports no change.
        QTest::newRow("other channels kept") << json(R"({"channels": {"feishu": {"requireMention": false}}})")
                                             << json(R"({"channels": {"feishu": {"requireMention": false}}})")
                                             << false;
        // Keys are matched by exact case, so RobotCode is not the rejected robotCode.
        QTest::newRow("case kept") << json(R"({"channels": {"dingtalk": {"RobotCode": "r"}}})")
                                   << json(R"({"channels": {"dingtalk": {"RobotCode": "r"}}})") << false;
        // Stripping reaches into accounts only where they are objects. Account "s" and the
        // connector's accounts are strings and pass through, though their text is "robotCode";
        // account "o" loses its key, and that one removal makes the result true.
        QTest::newRow("odd accounts left")
            << json(R"({"channels": {"dingtalk": {"accounts": {"s": "robotCode", "o": {"robotCode": 1}}},
                        "dingtalk-connector": {"accounts": "robotCode"}}})")
            << json(R"({"channels": {"dingtalk": {"accounts": {"s": "robotCode", "o": {}}},
                        "dingtalk-connector": {"accounts": "robotCode"}}})")
            << true;
        // An array where the channels object belongs must be left as it is, not replaced by an
        // empty object.
        QTest::newRow("no channels") << json(R"({"channels": []})") << json(R"({"channels": []})") << false;
    }
    void stripRejectedKeys()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QJsonObject, expected);
        QFETCH(bool, changed);
        // The call edits config in place, so this line has to run before the comparison that reads
        // the edited object.
        QCOMPARE(DingTalkChannelConfig::stripRejectedKeys(config), changed);
        QCOMPARE(config, expected);
        // A second pass must report no change, also for the rows where the first one did, so
        // repeated runs settle at once.
        QVERIFY(!DingTalkChannelConfig::stripRejectedKeys(config));
    }

    void defaultAccountConfigLeavesOutABlankName()
    {
        // The name holds nothing but blanks and a newline, so its key is left out rather than
        // written as an empty string. The secret " s " keeps its spaces: trimming the name must
        // not extend to the secret.
        const QJsonObject blank = DingTalkChannelConfig::defaultAccountConfig(u"id"_s, u" s "_s, u" \n "_s);
        QCOMPARE(blank, json(R"({"allowFrom": ["*"], "clientId": "id", "clientSecret": " s ", "dmPolicy": "open",
                                 "enabled": true, "groupPolicy": "open", "messageType": "markdown"})"));
        QCOMPARE(DingTalkChannelConfig::defaultAccountConfig(u"id"_s, u"s"_s, u" Ops\n"_s).value(u"name"_s),
                 QJsonValue(u"Ops"_s));
    }

    // Both columns are optional, so a row can tell missing output from empty output, and no
    // complaint from a complaint with text.
    void statusLoadError_data()
    {
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(u""_s) << std::optional<QString>();
        // The detail line is preferred to the heading, with the bar and the "- " mark cut away.
        QTest::newRow("boxed complaint")
            << std::optional<QString>(invalidBox)
            << std::optional<QString>(u"channels.dingtalk: must not have additional properties (robotCode)"_s);
        // The heading lacks the word Orvane and the detail names a plugin, not a channel, yet the
        // detail is still found. The bar is removed while the leading "x " stays.
        QTest::newRow("plugin config") << std::optional<QString>(u"Config is invalid\n│ x invalid config for plugin "
                                                                 "demo: config must be an object"_s)
                                       << std::optional<QString>(u"x invalid config for plugin demo: config must "
                                                                 "be an object"_s);
        // The second line mentions channels.dingtalk but is not taken as the detail, so the first
        // line is returned whole.
        QTest::newRow("first fallback line")
            << std::optional<QString>(u"Orvane config is invalid: see the log\n- channels.dingtalk broke"_s)
            << std::optional<QString>(u"Orvane config is invalid: see the log"_s);
        // The text counts as a complaint, but its line is not passed on; a fixed message takes its
        // place.
        QTest::newRow("no telling line") << std::optional<QString>(u"The config is invalid."_s)
                                         << std::optional<QString>(u"Orvane config is invalid"_s);
        // Ordinary status output is no error, even with a line that starts with channels.dingtalk.
        QTest::newRow("no complaint") << std::optional<QString>(u"- Dingtalk default: enabled\nchannels.dingtalk ok"_s)
                                      << std::optional<QString>();
    }
    void statusLoadError()
    {
        QFETCH(std::optional<QString>, output);
        QFETCH(std::optional<QString>, error);
        QCOMPARE(DingTalkChannelConfig::statusLoadError(output), error);
    }

    // Rows for refused lines stop after the accepted column, so the test must return before it
    // fetches the rest.
    void parseChannelStatus_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("flags"); // enabled, configured, linked as e/c/l or -
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QStringList>("tags");
        const auto none = std::optional<QString>();
        // The error field keeps the space after the colon, " token rejected", while the tag holds
        // the whole trimmed part. The flags expect linked although no tag says so: in these rows a
        // line with configured counts as linked unless it says "not linked".
        QTest::newRow("error tag") << u"- Telegram work: enabled, configured, error: token rejected"_s << true
                                   << u"Telegram"_s << u"work"_s << u"ecl"_s << std::optional<QString>(u" token rejected"_s)
                                   << QStringList{u"enabled"_s, u"configured"_s, u"error: token rejected"_s};
        // A single word before the colon is the name, and the account falls back to "default".
        QTest::newRow("one word") << u"- Feishu: disabled"_s << true << u"Feishu"_s << u"default"_s << u"---"_s << none
                                  << QStringList{u"disabled"_s};
        // Blanks and a tab before the list mark are accepted, and tags are lower-cased, so Enabled
        // and Linked match.
        QTest::newRow("indented") << u" \t- Slack team: Enabled, Linked"_s << true << u"Slack"_s << u"team"_s
                                  << u"e-l"_s << none << QStringList{u"enabled"_s, u"linked"_s};
        // An explicit "not linked" overrides the link that configured would otherwise bring.
        QTest::newRow("not linked") << u"- Line a: enabled, configured, not linked"_s << true << u"Line"_s << u"a"_s
                                    << u"ec-"_s << none
                                    << QStringList{u"enabled"_s, u"configured"_s, u"not linked"_s};
        // When both forms appear the negative one wins, so configured is false; linked is still
        // expected.
        QTest::newRow("not configured") << u"- Line a: enabled, configured, not configured"_s << true << u"Line"_s
                                        << u"a"_s << u"e-l"_s << none
                                        << QStringList{u"enabled"_s, u"configured"_s, u"not configured"_s};
        // The line contains the word enabled, so a plain search for it would wrongly switch the
        // flag on.
        QTest::newRow("not enabled") << u"- Irc a: not enabled"_s << true << u"Irc"_s << u"a"_s << u"---"_s << none
                                     << QStringList{u"not enabled"_s};
        // The last word is the account and the words before it form the name.
        QTest::newRow("three words") << u"- Google Chat team: enabled"_s << true << u"Google Chat"_s << u"team"_s
                                     << u"e--"_s << none << QStringList{u"enabled"_s};
        // The same split applied to two words gives the name Google and the account Chat; the text
        // alone cannot show that both belong to the label.
        QTest::newRow("two-word label") << u"- Google Chat: enabled"_s << true << u"Google"_s << u"Chat"_s << u"e--"_s
                                        << none << QStringList{u"enabled"_s};
        // The line is split at commas before the error is read, so the error ends at its first
        // comma: " a" is kept and "b" becomes a tag of its own.
        QTest::newRow("comma in error") << u"- Zalo x: enabled, error: a, b"_s << true << u"Zalo"_s << u"x"_s
                                        << u"e--"_s << std::optional<QString>(u" a"_s)
                                        << QStringList{u"enabled"_s, u"error: a"_s, u"b"_s};
        // The later error replaces the earlier one. It has no space after its colon, so the field
        // has none either.
        QTest::newRow("two errors") << u"- Zalo x: enabled, error: one, error:two"_s << true << u"Zalo"_s << u"x"_s
                                    << u"e--"_s << std::optional<QString>(u"two"_s)
                                    << QStringList{u"enabled"_s, u"error: one"_s, u"error:two"_s};
        // Empty parts are kept: "enabled,," gives three tags. A null QString compares equal to an
        // empty one.
        QTest::newRow("empty tag kept") << u"- Zalo x: enabled,,"_s << true << u"Zalo"_s << u"x"_s << u"e--"_s << none
                                        << QStringList{u"enabled"_s, QString(), QString()};
        // An accepted line needs a leading list mark, a colon, a name that is not blank, and the
        // word enabled or disabled. Each refused row lacks at least one of these.
        QTest::newRow("neither word") << u"- Telegram a: configured"_s << false;
        QTest::newRow("no colon") << u"- Telegram enabled"_s << false;
        QTest::newRow("no name") << u"- : enabled"_s << false;
        QTest::newRow("only blanks for a name") << u"- \t : disabled"_s << false;
        QTest::newRow("no list mark") << u"Telegram a: enabled"_s << false;
        QTest::newRow("tip") << u"Tip: - a: enabled"_s << false;
        QTest::newRow("heading") << u"Channels (config: /h/.orvane/orvane.json)"_s << false;
    }
    void parseChannelStatus()
    {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        const QList<ChannelInfo> parsed = ChannelCommands::parseChannelStatus(line);
        // A failed comparison returns from the test, which also keeps first() below from running
        // on an empty list.
        QCOMPARE(parsed.size(), accepted ? 1 : 0);
        if (!accepted)
            return;
        QFETCH(QString, name);
        QFETCH(QString, account);
        QFETCH(QString, flags);
        QFETCH(std::optional<QString>, error);
        QFETCH(QStringList, tags);
        const ChannelInfo &info = parsed.first();
        QCOMPARE(info.name, name);
        QCOMPARE(info.account, account);
        // Each flag is read by position, so "e-l" means enabled, not configured, linked.
        QCOMPARE(info.enabled, flags.at(0) == u'e');
        QCOMPARE(info.configured, flags.at(1) == u'c');
        QCOMPARE(info.linked, flags.at(2) == u'l');
        QCOMPARE(info.error, error);
        QCOMPARE(info.statusTags, tags);
        // The id is made during parsing and is not in the text, so the test can check its presence
        // but not its value.
        QVERIFY(!info.id.isNull());
    }

    void parseChannelStatusReadsWholeOutputs()
    {
        // Missing output and the boxed complaint both give an empty list, so the list alone cannot
        // tell a failed load from having no channels; statusLoadError makes that difference.
        QVERIFY(ChannelCommands::parseChannelStatus(std::nullopt).isEmpty());
        QVERIFY(ChannelCommands::parseChannelStatus(invalidBox).isEmpty());
        // Windows line ends, a blank line, a heading and a tip surround the two entries, which
        // must keep the order of the output.
        const auto parsed = ChannelCommands::parseChannelStatus(
            u"Channels\r\n- Telegram default: enabled\r\n\r\n- Telegram work: disabled\r\nTip: x"_s);
        QCOMPARE(namesOf(parsed), (QStringList{u"Telegram default"_s, u"Telegram work"_s}));
        // Two accounts of one channel share a name, so entries need distinct ids to be told apart.
        QVERIFY(parsed.at(0).id != parsed.at(1).id);
    }

    void sortedForDisplayRanksThenCollates()
    {
        // Differs from the lower-case "telegram" entry by case and account. The names must tie
        // regardless of case, so that the account decides: default before work.
        ChannelInfo second = channel(u"Telegram"_s, true, true);
        second.account = u"work"_s;
        const QList<ChannelInfo> sorted = ChannelCommands::sortedForDisplay({
            channel(u"Weixin"_s, false, true),
            channel(u"telegram"_s, true, true),
            channel(u"Zalo"_s, true, false),
            channel(u"Feishu"_s, true, false),
            second,
            channel(u"Discord"_s, true, true),
            channel(u"Aardvark"_s, false, false),
        });
        // Configured and linked entries come first, then those configured but not linked, then
        // those not configured. Weixin gains nothing from being linked without being configured.
        // Names run alphabetically within a rank, whereas a sort by name alone would put Aardvark
        // at the top.
        QCOMPARE(namesOf(sorted), (QStringList{u"Discord default"_s, u"telegram default"_s, u"Telegram work"_s,
                                               u"Feishu default"_s, u"Zalo default"_s, u"Aardvark default"_s,
                                               u"Weixin default"_s}));
    }

    void commandLinesQuoteEveryValue()
    {
        // A quote inside a value closes the quoted part, is escaped and reopens it: a'b becomes
        // 'a'\''b', one word to the shell. The blank name drops the --name option, and 2>&1 merges
        // the error text into the captured output.
        QCOMPARE(ChannelCommands::addCommand(u"telegram"_s, u"12:a'b"_s, u"default"_s, u"  "_s),
                 u"orvane channels add --channel 'telegram' --token '12:a'\\''b' --account 'default' 2>&1"_s);
        // The name is trimmed at its ends, while its inner space stays within the quotes and does
        // not split the argument.
        QCOMPARE(ChannelCommands::addCommand(u"slack"_s, u"t"_s, u"work"_s, u" Ops Team "_s),
                 u"orvane channels add --channel 'slack' --token 't' --account 'work' --name 'Ops Team' 2>&1"_s);
        QCOMPARE(ChannelCommands::removeCommand(u"telegram"_s, u"o'k"_s),
                 u"orvane channels remove --channel 'telegram' --account 'o'\\''k' --delete 2>&1"_s);
    }

    // Success is the command's zero exit within its time-out, not the words it prints.
    void changeSucceeded_data()
    {
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("done") << std::optional<QString>(u"Added telegram account default"_s) << 0 << false << true;
        QTest::newRow("0 errors") << std::optional<QString>(u"Added, 0 errors"_s) << 0 << false << true;
        QTest::newRow("silent success") << std::optional<QString>(u""_s) << 0 << false << true;
        QTest::newRow("never ran") << std::optional<QString>() << -1 << false << false;
        QTest::newRow("exit 1 quietly") << std::optional<QString>(u""_s) << 1 << false << false;
        // The time-out overrules a status of 0, since a command that was cut off has not shown
        // that it finished.
        QTest::newRow("timed out") << std::optional<QString>(u"adding..."_s) << 0 << true << false;
    }
    void changeSucceeded()
    {
        QFETCH(std::optional<QString>, output);
        QFETCH(int, exitStatus);
        QFETCH(bool, timedOut);
        QFETCH(bool, succeeded);
        QCOMPARE(ChannelCommands::changeSucceeded(ShellResult{output, exitStatus, timedOut}), succeeded);
    }

    void failureTextHidesTheToken()
    {
        const QString token = u"12345:SECRET"_s;
        // The token occurs twice, as an option's value and in brackets, so replacing the first
        // occurrence is not enough. The check on the start of the text makes sure the rest of the
        // message survives.
        const QString text = ChannelCommands::failureText(
            ShellResult{u"Error: rejected --token 12345:SECRET (12345:SECRET)"_s, 1, false}, token);
        QVERIFY(!text.contains(token));
        QVERIFY(text.startsWith(u"Error: rejected --token "_s));
        // A time-out without output and a default result offer no words to quote, yet the user
        // must still get some text.
        QVERIFY(!ChannelCommands::failureText(ShellResult{u""_s, 0, true}, token).isEmpty());
        QVERIFY(!ChannelCommands::failureText(ShellResult{}, token).isEmpty());
    }

    // The flag stays up until the last load ends; a load that ends after a
    // newer one published is dropped.
    void overlappingLoads()
    {
        ChannelListViewModel list;
        QSignalSpy loading(&list, &ChannelListViewModel::isLoadingChannelsChanged);
        // Each beginLoad returns a value that finishLoad takes back to know which load is ending.
        // Two loads are open from here on.
        const quint64 older = list.beginLoad();
        const quint64 newer = list.beginLoad();
        QVERIFY(list.isLoadingChannels());
        // The newer load publishes its channel at once; it does not wait for the older one, which
        // merely keeps the flag up.
        list.finishLoad(newer, {channel(u"Telegram"_s, true, true)}, std::nullopt);
        QVERIFY(list.isLoadingChannels());
        QCOMPARE(list.channelCount(), 1);
        // This ends the last open load and so lowers the flag, but its empty list and its error
        // are both dropped: the count stays 1.
        list.finishLoad(older, {}, u"Orvane config is invalid"_s);
        QVERIFY(!list.isLoadingChannels());
        QCOMPARE(list.channelCount(), 1);
        QVERIFY(!list.channelsLoadError());
        // Four calls give two signals: one when the first load begins and one when the last ends.
        // The calls between them do not change the flag.
        QCOMPARE(loading.count(), 2);

        const quint64 first = list.beginLoad();
        list.finishLoad(first, {}, u"Orvane config is invalid"_s);
        const quint64 second = list.beginLoad();
        // No error may remain once a new load has begun, even before its result is in.
        QVERIFY(!list.channelsLoadError());
        list.finishLoad(second, {channel(u"Slack"_s, true, true), channel(u"Line"_s, true, true)}, std::nullopt);
        QCOMPARE(list.channelCount(), 2);
        // The lookup takes the id as text. Slack coming first shows that the list keeps the order
        // given to finishLoad, as sorting by name would put Line first.
        QCOMPARE(list.channel(list.channels().first().id.toString())->name, u"Slack"_s);
    }
};

// A core application object is enough because no test here opens a window. The moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ChannelRules)
#include "tst_ChannelRules.moc"
