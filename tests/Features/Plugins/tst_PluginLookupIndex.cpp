/*
 * Checks how catalog items and installed plugins find each other through a normalised key, and
 * what is derived from a match: the library section and the content of the detail page. The lookup
 * tests build an index from short lists made to clash, ask it for a partner and compare the answer
 * as a short text. The tests for sections and detail items pass the partner in directly and need
 * no index. Nothing is shared between the tests.
 */
#include "Features/Plugins/Models/PluginDetailPresentationItem.h"
#include "Features/Plugins/Models/PluginLibrarySection.h"
#include "Features/Plugins/Models/PluginLookupIndex.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The texts are all built from the name but differ from each other, so a field filled from the
// wrong place is noticed. The default source, All, leads to the built-in section.
PluginCatalogItem catalogItem(const QString &name, const QString &pluginId, PluginCatalogSource source = PluginCatalogSource::All)
{
    PluginCatalogItem item;
    item.id = name;
    item.name = name;
    item.orvanePluginID = pluginId;
    item.displayName = name + u" title"_s;
    item.description = u"About "_s + name;
    item.longDescription = u"# "_s + name;
    item.category = u"Productivity"_s;
    item.source = source;
    return item;
}

PluginInfo installed(const QString &pluginId, const QString &channel)
{
    PluginInfo plugin;
    plugin.id = QUuid::createUuid();
    plugin.pluginId = pluginId;
    plugin.channel = channel;
    plugin.enabled = true;
    return plugin;
}

// Gives both name and plugin id, because several items share a key and the test must see which one
// was chosen. A dash stands for no match.
QString nameOf(const std::optional<PluginCatalogItem> &item)
{
    return item ? item->name + u'@' + item->orvanePluginID : u"-"_s;
}

QString idOf(const std::optional<PluginInfo> &plugin)
{
    return plugin ? plugin->pluginId + u'@' + plugin->channel : u"-"_s;
}

} // namespace

// Matching catalog items and installed plugins, their library section and the detail item.
class tst_PluginLookupIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The key is the trimmed text after its last slash, in lower case: " @Team/Memo-Sync \n"
    // becomes "@Team/Memo-Sync", then "Memo-Sync", then "memo-sync".
    void lookupKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("scoped with blanks and capitals") << u" @Team/Memo-Sync \n"_s << u"memo-sync"_s;
        QTest::newRow("plain") << u"Memo"_s << u"memo"_s;
        QTest::newRow("last slash") << u"a/b/c"_s << u"c"_s;
        // Nothing follows the slash, so the key is empty.
        QTest::newRow("trailing slash") << u"tools/"_s << QString();
        // Trimming works on the whole text and comes before the cut, so a blank right after the
        // slash stays in the key.
        QTest::newRow("blank after slash kept") << u"x/ Y"_s << u" y"_s;
        QTest::newRow("at sign without slash") << u"@memo"_s << u"@memo"_s;
        QTest::newRow("inner characters kept") << u"My_Tool.v2 x"_s << u"my_tool.v2 x"_s;
    }

    void lookupKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(PluginLookupIndex::lookupKey(text), key);
    }

    void catalogItemForInstalledPlugin_data()
    {
        QTest::addColumn<QString>("pluginId");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("found");
        QTest::newRow("scoped id finds plugin id") << u"scope/Memo-Sync"_s << u"x"_s << u"memo-sync@memo-sync"_s;
        // "Memo" and "scope/memo" both have the key memo; the item listed first is returned.
        QTest::newRow("first of a shared name wins") << u"memo"_s << u"x"_s << u"Memo@memo-core"_s;
        // An item named weather stands earlier in the list, but plugin ids are searched first, so
        // forecast wins with its plugin id weather.
        QTest::newRow("plugin id match beats name match") << u"weather"_s << u"x"_s << u"forecast@weather"_s;
        // The id finds nothing, so the channel is tried next. It is normalised in the same way,
        // from " Calendar " to calendar.
        QTest::newRow("listed name against catalog names") << u"nope"_s << u" Calendar "_s << u"calendar@cal-id"_s;
        // cal-id does exist as the plugin id of calendar, but a channel is compared with item
        // names alone.
        QTest::newRow("listed name never against plugin ids") << u"nope"_s << u"cal-id"_s << u"-"_s;
        // "odd/" has the empty key, and so have "first/" and "second/". The empty key is matched
        // like any other, and the first item wins.
        QTest::newRow("trailing slashes share the empty key") << u"odd/"_s << u"x"_s << u"first/@first-id"_s;
        // The key is " y" with its blank, so the item named y is not found.
        QTest::newRow("kept blank after slash") << u"x/ Y"_s << u"x"_s << u"-"_s;
    }

    void catalogItemForInstalledPlugin()
    {
        QFETCH(QString, pluginId);
        QFETCH(QString, channel);
        QFETCH(QString, found);
        const PluginLookupIndex index({catalogItem(u"Memo"_s, u"memo-core"_s), catalogItem(u"scope/memo"_s, u"other"_s),
                                       catalogItem(u"memo-sync"_s, u"memo-sync"_s), catalogItem(u"weather"_s, u"w"_s),
                                       catalogItem(u"forecast"_s, u"weather"_s), catalogItem(u"calendar"_s, u"cal-id"_s),
                                       catalogItem(u"first/"_s, u"first-id"_s), catalogItem(u"second/"_s, u"second-id"_s),
                                       catalogItem(u"y"_s, u"y"_s)},
                                      {});
        QCOMPARE(nameOf(index.catalogItem(installed(pluginId, channel))), found);
    }

    void installedPluginForCatalogItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pluginId");
        QTest::addColumn<QString>("found");
        // "dup" and "DUP " share a key, and the plugin listed first is the answer.
        QTest::newRow("by plugin id") << u"x"_s << u"Dup"_s << u"dup@First"_s;
        QTest::newRow("by name among ids") << u"@s/alpha"_s << u"x"_s << u"alpha@A"_s;
        // No installed id is calendar, so the name is compared with the channels and finds cal.
        QTest::newRow("by name among listed names") << u"Calendar"_s << u"x"_s << u"cal@calendar"_s;
        // The same text as above, given as a plugin id, finds nothing, since channels are compared
        // with item names alone.
        QTest::newRow("plugin id never against listed names") << u"x"_s << u"calendar"_s << u"-"_s;
        QTest::newRow("nothing") << u"zzz"_s << u"zzz"_s << u"-"_s;
    }

    void installedPluginForCatalogItem()
    {
        QFETCH(QString, name);
        QFETCH(QString, pluginId);
        QFETCH(QString, found);
        const PluginLookupIndex index({}, {installed(u"dup"_s, u"First"_s), installed(u"DUP "_s, u"Second"_s),
                                           installed(u"alpha"_s, u"A"_s), installed(u"cal"_s, u"calendar"_s)});
        QCOMPARE(idOf(index.installedPlugin(catalogItem(name, pluginId))), found);
    }

    // Empty texts give the empty key, which must not match when the lists hold no records.
    void emptyListsAnswerNothing()
    {
        const PluginLookupIndex index({}, {});
        QVERIFY(!index.catalogItem(installed(u""_s, u""_s)));
        QVERIFY(!index.installedPlugin(catalogItem(u""_s, u""_s)));
    }

    void firstRecordWinsEachKey()
    {
        // The function given picks the text, and the map normalises it: " A" falls on the key a,
        // already taken by "one". That leaves two keys for three plugins.
        const auto map = PluginLookupIndex::firstInstalledPlugins(
            {installed(u"a"_s, u"one"_s), installed(u" A"_s, u"two"_s), installed(u"b"_s, u"three"_s)},
            [](const PluginInfo &plugin) { return plugin.pluginId; });
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(u"a"_s).channel, u"one"_s);
    }

    // The plugin stays the same throughout, so only the item can change the section: none gives
    // Custom, the default source BuiltIn, and a recommended one Recommend.
    void sectionFollowsTheCatalogItemAlone()
    {
        const PluginInfo plugin = installed(u"p"_s, u"p"_s);
        QCOMPARE(pluginLibrarySection(plugin, std::nullopt), PluginLibrarySection::Custom);
        QCOMPARE(pluginLibrarySection(plugin, catalogItem(u"p"_s, u"p"_s)), PluginLibrarySection::BuiltIn);
        QCOMPARE(pluginLibrarySection(plugin, catalogItem(u"p"_s, u"p"_s, PluginCatalogSource::Recommend)),
                 PluginLibrarySection::Recommend);
    }

    void detailItemFromTheCatalog()
    {
        const PluginCatalogItem item = catalogItem(u"memo"_s, u"memo"_s, PluginCatalogSource::Recommend);
        const auto first = PluginDetailPresentationItem::fromCatalog(item, std::nullopt);
        const auto again = PluginDetailPresentationItem::fromCatalog(item, installed(u"memo"_s, u"memo"_s));
        QCOMPARE(first.id, u"catalog-memo"_s);
        // The id comes from the catalog item alone, so it stays the same when the plugin is
        // installed.
        QCOMPARE(again.id, first.id);
        QCOMPARE(first.name, u"memo"_s);
        QCOMPARE(first.displayName, u"memo title"_s);
        QCOMPARE(first.documentationMarkdown, u"# memo"_s);
        QCOMPARE(first.sourceTitle, u"Recommended"_s);
        QVERIFY(!first.installedPlugin);
        QVERIFY(again.installedPlugin);
        QCOMPARE(PluginDetailPresentationItem::fromCatalog(catalogItem(u"b"_s, u"b"_s), std::nullopt).sourceTitle,
                 u"Built-in"_s);
    }

    // Here the id is built from the plugin id, with a prefix that keeps it apart from the catalog
    // form of the same plugin. Where an item is given, its name, icon and source title are used.
    void detailItemFromTheInstalledList()
    {
        PluginInfo plugin = installed(u"memo-core"_s, u"Memo"_s);
        plugin.version = u"1.0"_s;
        PluginCatalogItem item = catalogItem(u"memo"_s, u"memo-core"_s);
        item.systemIconName = u"star"_s;
        item.iconURL = QUrl::fromLocalFile(u"/c/icon.png"_s);

        const auto withCatalog = PluginDetailPresentationItem::fromInstalled(plugin, item);
        QCOMPARE(withCatalog.id, u"installed-memo-core"_s);
        QCOMPARE(withCatalog.name, u"memo"_s);
        QCOMPARE(withCatalog.sourceTitle, u"Built-in"_s);
        QCOMPARE(withCatalog.systemIconName, std::optional<QString>(u"star"_s));
        QCOMPARE(withCatalog.iconURL, item.iconURL);

        // Without an item the plugin id serves as the name and the icons stay unset.
        const auto custom = PluginDetailPresentationItem::fromInstalled(plugin, std::nullopt);
        QCOMPARE(custom.name, u"memo-core"_s);
        QCOMPARE(custom.sourceTitle, u"Custom"_s);
        QVERIFY(!custom.systemIconName);
        QVERIFY(!custom.iconURL);
        // No catalog text exists for this plugin, so the documentation is put together from the
        // record and has to name its id and version.
        QVERIFY(custom.documentationMarkdown.contains(u"memo-core"_s));
        QVERIFY(custom.documentationMarkdown.contains(u"1.0"_s));
    }
};

QTEST_GUILESS_MAIN(tst_PluginLookupIndex)
#include "tst_PluginLookupIndex.moc"
