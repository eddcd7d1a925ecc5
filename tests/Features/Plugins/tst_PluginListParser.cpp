/*
 * Checks how a plugin listing, as raw text in JSON or table form, becomes a list of records, and
 * how installed plugins are ordered for display. The rows of parse_data feed text to
 * PluginListParser::parse, and describe turns each record into one string, so that a failed
 * comparison shows the fields that differ. The random id is left out of that string and has a test
 * of its own. The tests share no state, so they can run in any order.
 */
#include "Features/Plugins/Services/PluginListParser.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets a data column hold an optional string, so that a missing output stays distinct from a text
// that lists no plugins.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// pluginId|channel|enabled|origin|source|version|channelIds, one line per record.
QStringList describe(const QList<PluginInfo> &plugins)
{
    QStringList lines;
    for (const PluginInfo &p : plugins) {
        // Empty fields keep their separators: an entry with nothing but the id a gives
        // "a|a|off|unknown|||", where the three last fields are empty. The id field is not printed
        // because it differs on every parse.
        lines.append(QStringList{p.pluginId, p.channel, p.enabled ? u"on"_s : u"off"_s, pluginOriginRawValue(p.origin),
                                 p.source, p.version, p.channelIds.join(u',')}
                         .join(u'|'));
    }
    return lines;
}

// Uses one text for both the channel and the plugin id; the ordering test reads back the channel
// alone.
PluginInfo plugin(const QString &channel, bool enabled)
{
    PluginInfo p;
    p.id = QUuid::createUuid();
    p.channel = channel;
    p.pluginId = channel;
    p.enabled = enabled;
    return p;
}

const QString header = u"│ Name │ ID │ Status │ Source │ Version │"_s;

} // namespace

// The two forms of `plugins list` and the installed list's order.
class tst_PluginListParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<QStringList>("records");

        QTest::newRow("no output") << std::optional<QString>() << QStringList();
        QTest::newRow("no plugins key, no table") << std::optional<QString>(u"{}"_s) << QStringList();
        // An array without entries is a full answer, so the loaded row in the table below it is
        // not used. The later row with an unreadable entry shows the opposite case.
        QTest::newRow("empty JSON list wins over a table")
            << std::optional<QString>(u"{\"plugins\": []}\n"_s + header + u"\n│ a │ a │ loaded │ stock:a/x │ 1 │"_s)
            << QStringList();
        // The log line "[plugins] loading" also opens with a bracket and "done." follows the last
        // brace, so neither the first bracket nor the rest of the text can be taken as the JSON.
        QTest::newRow("noise around the JSON")
            << std::optional<QString>(u"warn: old config\n[plugins] loading\n{\"plugins\": [{\"id\": \"dingtalk-connector\", "
                                      "\"name\": \"@orvane-china/dingtalk\", \"version\": \"1.4.0\", \"source\": "
                                      "\"global:dingtalk-connector/index.js\", \"origin\": \"global\", \"enabled\": true, "
                                      "\"channelIds\": [\"dingtalk\"]}]}\ndone."_s)
            << QStringList{u"dingtalk-connector|@orvane-china/dingtalk|on|global|global:dingtalk-connector/index.js|1.4.0|dingtalk"_s};
        // Two of the three entries are dropped: b has no id, and c has the number 1 where a
        // boolean is needed. A wrong type is not read as true or false.
        QTest::newRow("an entry without id costs only itself")
            << std::optional<QString>(u"{\"plugins\": [{\"id\": \"a\"}, {\"name\": \"b\"}, {\"id\": \"c\", \"enabled\": 1}]}"_s)
            << QStringList{u"a|a|off|unknown|||"_s};
        // The only entry has a string for enabled and is dropped. The table then counts although
        // it stands before the JSON.
        QTest::newRow("no entry read voids the JSON form and the table is read")
            << std::optional<QString>(header + u"\n│ t │ t │ loaded │ stock:t/index.js │ 2 │\n"
                                                "{\"plugins\": [{\"id\": \"a\", \"enabled\": \"yes\"}]}"_s)
            << QStringList{u"t|t|on|bundled|stock:t/index.js|2|"_s};
        // An explicit enabled beats the status (a). Without it the status decides, ignoring case
        // (b), and with neither the plugin is off (c).
        QTest::newRow("enabled and status")
            << std::optional<QString>(u"{\"plugins\": [{\"id\": \"a\", \"enabled\": false, \"status\": \"loaded\"},"
                                      "{\"id\": \"b\", \"status\": \"Loaded\"}, {\"id\": \"c\"}]}"_s)
            << QStringList{u"a|a|off|unknown|||"_s, u"b|b|on|unknown|||"_s, u"c|c|off|unknown|||"_s};
        // A known origin wins over the source prefix (b) and is read ignoring case (a). An unknown
        // origin falls back to the prefix, so stock: gives bundled (c), and a plain path gives
        // unknown (d).
        QTest::newRow("origin rules")
            << std::optional<QString>(u"{\"plugins\": [{\"id\": \"a\", \"origin\": \"Global\", \"source\": \"global:a/x\"},"
                                      "{\"id\": \"b\", \"origin\": \"global\", \"source\": \"stock:b/x\"},"
                                      "{\"id\": \"c\", \"origin\": \"other\", \"source\": \"stock:c/x\"},"
                                      "{\"id\": \"d\", \"source\": \"/opt/d\"}]}"_s)
            << QStringList{u"a|a|off|global|global:a/x||"_s, u"b|b|off|global|stock:b/x||"_s,
                           u"c|c|off|bundled|stock:c/x||"_s, u"d|d|off|unknown|/opt/d||"_s};
        // The id is kept with its blanks, and the name takes it over unchanged.
        QTest::newRow("blank name gives the id, null keys count as missing")
            << std::optional<QString>(u"{\"plugins\": [{\"id\": \" x \", \"name\": \"  \", \"version\": null}]}"_s)
            << QStringList{u" x | x |off|unknown|||"_s};

        // A line without a status continues the row above. Name parts join directly after a slash
        // or hyphen ("@orvane/" + "weather-tools", "baz-" + "qux") and with a blank otherwise
        // ("foo bar"). Id parts join directly ("abc" + "def"), and the source and version cells of
        // a continuation are dropped.
        QTest::newRow("table with frame, summary and wrapped cells")
            << std::optional<QString>(u"Plugins (2 loaded, 0 disabled)\n"
                                      "┌──────┬────┬────────┬────────┬─────────┐\n"_s
                                      + header + u"\n├──────┼────┼────────┼────────┼─────────┤\n"
                                                  "│ @orvane/ │ │ loaded │ global:weather/index.js │ 1.2.0 │\n"
                                                  "│ weather-tools │ │ │ │ │\n"
                                                  "│ foo │ abc │ disabled │ stock:foo/x │ 3 │\n"
                                                  "│ bar │ def │ │ ignored │ ignored │\n"
                                                  "│ baz- │ z │ loaded │ other │ │\n"
                                                  "│ qux │ │ │ │ │\n"
                                                  "└──────┴────┴────────┴────────┴─────────┘"_s)
            << QStringList{u"weather|@orvane/weather-tools|on|global|global:weather/index.js|1.2.0|"_s,
                           u"abcdef|foo bar|off|bundled|stock:foo/x|3|"_s, u"z|baz-qux|on|unknown|other||"_s};
        // The fifth cell, 9, has no heading above it, so the version stays empty.
        QTest::newRow("table without Version column")
            << std::optional<QString>(u"│ Name │ ID │ Status │ Source │\n│ a │ a │ loaded │ stock:a/x │ 9 │"_s)
            << QStringList{u"a|a|on|bundled|stock:a/x||"_s};
        // "early" has no row to continue and is dropped. The last line has too few cells; if it
        // were joined, the name would become "a tail".
        QTest::newRow("short lines and a continuation before any row")
            << std::optional<QString>(header + u"\n│ early │ │ │ │ │\n│ a │ a │ loaded │ stock:a/x │ 1 │\n│ tail │ more"_s)
            << QStringList{u"a|a|on|bundled|stock:a/x|1|"_s};
        // The id is the part of the source between colon and slash. It is empty in
        // "global:/index.js" and absent in "local", so there the name after its slash is used.
        QTest::newRow("id from the source, else from the name")
            << std::optional<QString>(header + u"\n│ @orvane/memo │ │ loaded │ global:memo/index.js │ │\n"
                                               "│ @orvane/notes │ │ loaded │ global:/index.js │ │\n"
                                               "│ @orvane/other │ │ loaded │ local │ │"_s)
            << QStringList{u"memo|@orvane/memo|on|global|global:memo/index.js||"_s,
                           u"notes|@orvane/notes|on|global|global:/index.js||"_s,
                           u"other|@orvane/other|on|unknown|local||"_s};
        // The status cell is filled, so this is a row of its own and not a continuation, even with
        // a blank name.
        QTest::newRow("empty name gives the id as channel")
            << std::optional<QString>(header + u"\n│  │ an-id │ loaded │ x │ │"_s)
            << QStringList{u"an-id|an-id|on|unknown|x||"_s};
    }

    void parse()
    {
        QFETCH(std::optional<QString>, output);
        QFETCH(QStringList, records);
        QCOMPARE(describe(PluginListParser::parse(output)), records);
    }

    // The same plugin gets another id on each parse, so records of two listings can be matched by
    // pluginId but not by id.
    void everyListingMakesNewIdentities()
    {
        const QString output = u"{\"plugins\": [{\"id\": \"a\"}]}"_s;
        const QList<PluginInfo> first = PluginListParser::parse(output);
        const QList<PluginInfo> second = PluginListParser::parse(output);
        QVERIFY(!first.first().id.isNull());
        QVERIFY(first.first().id != second.first().id);
    }

    void installedOrderPutsEnabledFirstThenNamesIgnoringCase()
    {
        // A case-sensitive sort would put Beta before alpha. Beta and beta are equal when case is
        // ignored, and they come out in the order given here.
        QList<PluginInfo> plugins{plugin(u"zeta"_s, true), plugin(u"Beta"_s, false), plugin(u"alpha"_s, false),
                                  plugin(u"Gamma"_s, true), plugin(u"beta"_s, false)};
        QStringList channels;
        for (const PluginInfo &p : PluginListParser::sortedForDisplay(plugins))
            channels.append(p.channel);
        QCOMPARE(channels, (QStringList{u"Gamma"_s, u"zeta"_s, u"alpha"_s, u"Beta"_s, u"beta"_s}));
    }
};

QTEST_GUILESS_MAIN(tst_PluginListParser)
#include "tst_PluginListParser.moc"
