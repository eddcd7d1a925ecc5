/*
 * Checks how a page's input (catalog, installed plugins, mode, search text, loading flags and
 * error) becomes rows or a state with text. Small factories make catalog items and installed
 * plugins, library() mixes them into one fixture, and outline() turns the built rows into strings
 * so that a whole page can be compared at once. Tests change one part of that fixture, pass it to
 * PluginContentBuilder::build and compare the result. Nothing is shared between tests, as each
 * builds its own Input. The table-driven tests take their cases from the _data slot of the same
 * name, which QTest runs first.
 */
#include "Features/Plugins/State/PluginContentBuilder.h"
#include "Features/CatalogKit/State/CatalogSearch.h"
#include "Localization/I18n.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Row = PluginContentRow;
using Input = PluginContentBuilder::Input;

// Derives all texts from one name but keeps them distinct, so that a search can hit exactly one
// field. For "voice" the display name is "voice Plugin", the description "Does voice things" and
// the keyword "kw-voice". Searching for "kw-voice" can therefore only succeed through the
// keywords.
PluginCatalogItem catalogItem(const QString &name, PluginCatalogSource source = PluginCatalogSource::All,
                              bool installable = true)
{
    PluginCatalogItem item;
    item.id = item.name = item.orvanePluginID = name;
    item.displayName = name + u" Plugin"_s;
    item.description = u"Does "_s + name + u" things"_s;
    item.category = u"Tools"_s;
    item.keywords = {u"kw-"_s + name};
    item.source = source;
    item.isOrvaneInstallable = installable;
    return item;
}

// The source text starts with "global:" whatever origin is passed, so a Bundled plugin made here
// still has a global-looking source. Tests on the origin thus show that the origin field decides
// and not this text. The id is a new UUID on each call, so compare plugins by pluginId.
PluginInfo installed(const QString &pluginId, bool enabled = true, PluginOrigin origin = PluginOrigin::Global,
                     const QString &version = u"1.0.0"_s)
{
    PluginInfo plugin;
    plugin.id = QUuid::createUuid();
    plugin.pluginId = plugin.channel = pluginId;
    plugin.enabled = enabled;
    plugin.origin = origin;
    plugin.source = u"global:"_s + pluginId + u"/dist/index.js"_s;
    plugin.version = version;
    return plugin;
}

// The rows in a form one line of a table can state: headers as
// "#<section key> <count>" (with "+gap" when not the first group), plugin
// rows as their key's name, with "|" after a row that draws a divider.
QStringList outline(const PluginPageContent &content)
{
    QStringList lines;
    for (const Row &row : content.rows) {
        if (row.kind == Row::Kind::SectionHeader) {
            // section(u'-', 1) drops what stands before the first hyphen of the key and keeps the
            // rest, later hyphens included. A header whose key ends in "-recommend" with two rows
            // reads "#recommend 2", or "#recommend 2 +gap" when another group precedes it.
            lines << u"#"_s + row.key.section(u'-', 1) + u' ' + QString::number(row.count)
                         + (row.isFirstGroup ? QString() : u" +gap"_s);
            continue;
        }
        // The kind decides which optional is read: a CatalogItem row must carry a catalog item,
        // and a row of the remaining kind an installed plugin. A catalog row may have an installed
        // partner too, but is still named after its catalog item.
        const QString name = row.kind == Row::Kind::CatalogItem ? row.catalogItem->name
                                                                  : u"installed:"_s + row.installedPlugin->pluginId;
        lines << name + (row.showsDivider ? u"|"_s : QString());
    }
    return lines;
}

// Two recommended items (one installed and disabled), a built-in one that is
// installed, one that is neither installed nor installable, and one custom plugin.
Input library(CatalogDisplayMode mode, const QString &search = QString())
{
    // The catalog names and the installed ids differ on purpose: "@team/Memo" has to be paired
    // with the item "memo" despite its scope and capital letter, while "browser" pairs by equal
    // name. "custom-runtime" has no catalog item, which makes it the custom plugin. Counts and row
    // orders in the tests below depend on this list, so adding an entry changes their
    // expectations.
    Input input;
    input.catalog = {catalogItem(u"memo"_s, PluginCatalogSource::Recommend),
                     catalogItem(u"voice"_s, PluginCatalogSource::Recommend),
                     catalogItem(u"browser"_s), catalogItem(u"legacy"_s, PluginCatalogSource::All, false)};
    // The custom plugin is Bundled, so being listed as custom comes from its missing catalog item
    // and not from its origin. Its version differs from the default 1.0.0, which lets a version
    // search find it alone.
    input.installed = {installed(u"@team/Memo"_s, false), installed(u"browser"_s),
                     installed(u"custom-runtime"_s, true, PluginOrigin::Bundled, u"4.2.0-beta"_s)};
    input.mode = mode;
    input.searchText = search;
    return input;
}

} // namespace

// Makes the enum usable as a QTest column type. The macro specialises a Qt template and so has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(CatalogDisplayMode)

// The plugins page's search, sections and the content of each mode.
class tst_PluginPageContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expectations describe a search that trims the query, ignores case and looks for it as
    // one piece in the fields joined by single blanks. For the two memo fields the text searched
    // is "memo-sync keeps notes", which contains "sync keeps" but neither "keeps sync" nor "sync
    // keeps" with two blanks.
    void searchRule_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("matches");
        const QStringList memo{u"memo-sync"_s, u"Keeps notes"_s};
        // A query that is empty after trimming matches everything, which is what leaves the lists
        // unfiltered when no search is typed.
        QTest::newRow("blank") << QString() << memo << true;
        QTest::newRow("only blanks and newlines") << u"  \n\t "_s << memo << true;
        QTest::newRow("trimmed capitals") << u"  MEMO-S \n"_s << memo << true;
        QTest::newRow("across two fields") << u"sync keeps"_s << memo << true;
        QTest::newRow("words in another order") << u"keeps sync"_s << memo << false;
        QTest::newRow("two blanks where the join has one") << u"sync  keeps"_s << memo << false;
        // Accents count as part of the letter, in both directions. Only the encoding is evened
        // out: "e" followed by the combining accent U+0301 equals the single character "é", so the
        // decomposed query below matches.
        QTest::newRow("accent does not find plain") << u"café"_s << QStringList{u"Cafe tools"_s} << false;
        QTest::newRow("plain does not find accent") << u"cafe"_s << QStringList{u"Café tools"_s} << false;
        QTest::newRow("decomposed finds precomposed") << u"cafe\u0301"_s << QStringList{u"Café tools"_s} << true;
        QTest::newRow("capital accent") << u"ÉTÉ"_s << QStringList{u"un été"_s} << true;
    }
    void searchRule()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, fields);
        // QTEST compares with the "matches" column of the current row, which is why that column is
        // not fetched.
        QTEST(CatalogSearch(query).matches(fields), "matches");
    }

    void customPluginIsFoundByItsOwnTexts_data()
    {
        QTest::addColumn<QString>("query");
        // Each query hits one kind of text of custom-runtime and no other plugin.
        // "custom-runtime/dist" is found only in the source "global:custom-runtime/dist/index.js",
        // since the id ends before the slash.
        QTest::newRow("plugin id") << u"CUSTOM-RUN"_s;
        QTest::newRow("source") << u"custom-runtime/dist"_s;
        QTest::newRow("version") << u"4.2.0-beta"_s;
    }
    void customPluginIsFoundByItsOwnTexts()
    {
        QFETCH(QString, query);
        QCOMPARE(outline(PluginContentBuilder::build(library(CatalogDisplayMode::Installed, query))),
                 (QStringList{u"#custom 1"_s, u"installed:custom-runtime"_s}));
        // The All mode lists it as a custom plugin too; catalog items do not
        // match on an installed plugin's version.
        QCOMPARE(outline(PluginContentBuilder::build(library(CatalogDisplayMode::All, query))),
                 (QStringList{u"#custom 1"_s, u"installed:custom-runtime"_s}));
    }

    void catalogSearchCoversNameAndKeywordsButNotInstalledTexts()
    {
        // The capitals also show that keywords are compared without regard to case. The header
        // counts the rows left after the search, 1 here, and not the two items of the whole
        // section.
        QCOMPARE(outline(PluginContentBuilder::build(library(CatalogDisplayMode::All, u"KW-VOICE"_s))),
                 (QStringList{u"#recommend 1"_s, u"voice"_s}));
        // The catalog item's own name is searched, but the installed plugin's
        // scoped id is not part of the catalog row.
        QCOMPARE(outline(PluginContentBuilder::build(library(CatalogDisplayMode::All, u"@team"_s))), QStringList{});
    }

    void sectionsOfEachMode_data()
    {
        // The expected lists use the notation of outline(). A divider follows each plugin row
        // except the last of its group, hence "memo|" before "voice".
        QTest::addColumn<CatalogDisplayMode>("mode");
        QTest::addColumn<QStringList>("rows");
        // This mode shows catalog rows only, installed or not: memo is installed, voice is not,
        // and both count. Browser and legacy are left out because their source is not Recommend.
        QTest::newRow("recommend") << CatalogDisplayMode::Recommend << QStringList{u"#recommend 2"_s, u"memo|"_s, u"voice"_s};
        QTest::newRow("all: a matched plugin shows once, as its catalog row")
            << CatalogDisplayMode::All
            << QStringList{u"#recommend 2"_s, u"memo|"_s,   u"voice"_s,
                           u"#builtIn 2 +gap"_s, u"browser|"_s, u"legacy"_s,
                           u"#custom 1 +gap"_s,  u"installed:custom-runtime"_s};
        // The disabled memo plugin stays in the recommended section.
        QTest::newRow("installed") << CatalogDisplayMode::Installed
                                   << QStringList{u"#recommend 1"_s, u"installed:@team/Memo"_s,
                                                  u"#builtIn 1 +gap"_s, u"installed:browser"_s,
                                                  u"#custom 1 +gap"_s, u"installed:custom-runtime"_s};
    }
    void sectionsOfEachMode()
    {
        QFETCH(CatalogDisplayMode, mode);
        const PluginPageContent content = PluginContentBuilder::build(library(mode));
        // Checked before the rows, so that a page which fell back to a loading or empty state
        // fails here with a clear reason.
        QCOMPARE(content.state, PluginPageContent::State::List);
        QTEST(outline(content), "rows");
    }

    void firstGroupShownHasNoGapWhateverItsSection()
    {
        // The search removes the groups that normally come first. The gap must follow what is
        // shown: "custom" is third in the full list, yet its header has no gap when it stands
        // alone.
        QCOMPARE(outline(PluginContentBuilder::build(library(CatalogDisplayMode::Installed, u"custom"_s))),
                 (QStringList{u"#custom 1"_s, u"installed:custom-runtime"_s}));
        QCOMPARE(outline(PluginContentBuilder::build(library(CatalogDisplayMode::All, u"browser"_s))),
                 (QStringList{u"#builtIn 1"_s, u"browser"_s}));
    }

    void rowsCarryTheirPartnerAndControl()
    {
        Input input = library(CatalogDisplayMode::All);
        input.installingCatalogItemName = u"voice"_s;
        const PluginPageContent content = PluginContentBuilder::build(input);
        // Looks a row up by its key, which for catalog rows is "catalog-" plus the item's name,
        // and returns a copy.
        const auto rowNamed = [&](const QString &key) {
            return *std::find_if(content.rows.cbegin(), content.rows.cend(), [&](const Row &row) { return row.key == key; });
        };
        const Row memo = rowNamed(u"catalog-memo"_s);
        // The control follows from the item and its partner: installed but disabled gives
        // DisabledMark, installed and enabled LoadedMark, not installed Install, and not installed
        // without being installable Unavailable.
        QCOMPARE(memo.control, Row::Control::DisabledMark);
        QCOMPARE(memo.installedPlugin->pluginId, u"@team/Memo"_s);
        QVERIFY(!memo.isInstalling);
        QVERIFY(rowNamed(u"catalog-voice"_s).isInstalling);
        // A running installation leaves the control at Install; progress is told by isInstalling
        // alone.
        QCOMPARE(rowNamed(u"catalog-voice"_s).control, Row::Control::Install);
        QCOMPARE(rowNamed(u"catalog-browser"_s).control, Row::Control::LoadedMark);
        QCOMPARE(rowNamed(u"catalog-legacy"_s).control, Row::Control::Unavailable);

        // The installing name is compared exactly.
        input.installingCatalogItemName = u"Voice"_s;
        const PluginPageContent otherCase = PluginContentBuilder::build(input);
        QVERIFY(std::none_of(otherCase.rows.cbegin(), otherCase.rows.cend(), [](const Row &row) { return row.isInstalling; }));
    }

    void statesWhenNothingIsListed_data()
    {
        // The flags describe the input and the last three columns the result. An empty textKey
        // stands for no text, as expected for the List state.
        QTest::addColumn<CatalogDisplayMode>("mode");
        QTest::addColumn<bool>("emptyCatalog");
        QTest::addColumn<bool>("loadingCatalog");
        QTest::addColumn<bool>("loadingInstalled");
        QTest::addColumn<QString>("catalogError");
        QTest::addColumn<QString>("search");
        QTest::addColumn<PluginPageContent::State>("state");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<QString>("symbol");
        using S = PluginPageContent::State;
        const CatalogDisplayMode recommend = CatalogDisplayMode::Recommend;
        const CatalogDisplayMode all = CatalogDisplayMode::All;
        const CatalogDisplayMode installedMode = CatalogDisplayMode::Installed;
        // Loading appears only while there is nothing to show. With a filled catalog the same flag
        // leaves the list in place, as the next row states.
        QTest::newRow("recommend: first catalog load")
            << recommend << true << true << false << QString() << QString() << S::Loading << u"plugins.loading.catalog"_s << QString();
        QTest::newRow("recommend: reload keeps the list")
            << recommend << false << true << true << QString() << QString() << S::List << QString() << QString();
        // The fixture's installed plugins stay in the input, but this mode does not list them, so
        // they cannot hide the failure.
        QTest::newRow("recommend: failure even with plugins installed")
            << recommend << true << false << false << u"boom"_s << QString() << S::Empty
            << u"plugins.empty.catalogLoadFailed"_s << u"exclamationmark.triangle"_s;
        QTest::newRow("recommend: an error under an earlier catalog is not shown")
            << recommend << false << false << false << u"boom"_s << QString() << S::List << QString() << QString();
        QTest::newRow("recommend: nothing matches")
            << recommend << false << false << false << QString() << u"zzz"_s << S::Empty
            << u"plugins.empty.noMatchingRecommended"_s << u"puzzlepiece"_s;
        // Clearing the catalog leaves the installed plugins, and those are enough for a list. The
        // error becomes visible only when the search hides them as well, and then it takes
        // precedence over the text for no matches.
        QTest::newRow("all: failure still lists the custom plugin")
            << all << true << false << false << u"boom"_s << QString() << S::List << QString() << QString();
        QTest::newRow("all: failure and a search hiding the custom plugin")
            << all << true << false << false << u"boom"_s << u"zzz"_s << S::Empty
            << u"plugins.empty.catalogLoadFailed"_s << u"exclamationmark.triangle"_s;
        QTest::newRow("all: nothing matches")
            << all << false << false << false << QString() << u"zzz"_s << S::Empty << u"plugins.empty.noMatchingPlugins"_s
            << u"puzzlepiece"_s;
        // The error is present in the input but this mode never reports it, because its rows come
        // from the installed plugins.
        QTest::newRow("installed: has no catalog failure")
            << installedMode << true << false << false << u"boom"_s << QString() << S::List << QString() << QString();
        QTest::newRow("installed: reload keeps the list")
            << installedMode << false << false << true << QString() << QString() << S::List << QString() << QString();
        QTest::newRow("installed: nothing matches")
            << installedMode << false << false << false << QString() << u"zzz"_s << S::Empty
            << u"plugins.empty.noMatchingInstalled"_s << u"checkmark.circle"_s;
    }
    void statesWhenNothingIsListed()
    {
        QFETCH(CatalogDisplayMode, mode);
        QFETCH(bool, emptyCatalog);
        QFETCH(QString, catalogError);
        QFETCH(QString, textKey);
        Input input = library(mode);
        QFETCH(QString, search);
        input.searchText = search;
        if (emptyCatalog)
            input.catalog.clear();
        QFETCH(bool, loadingCatalog);
        QFETCH(bool, loadingInstalled);
        input.isLoadingCatalog = loadingCatalog;
        input.isLoadingInstalled = loadingInstalled;
        // Set only when the row names an error, so the other rows run with the member as Input
        // leaves it and not with an empty message.
        if (!catalogError.isEmpty())
            input.catalogError = catalogError;
        const PluginPageContent content = PluginContentBuilder::build(input);
        QTEST(content.state, "state");
        QCOMPARE(content.text, textKey.isEmpty() ? QString() : I18n::t(textKey));
        QTEST(content.symbol, "symbol");
        // The detail carries the raw error message only beside the warning symbol. In the row with
        // "boom" under an earlier catalog the symbol is empty, so the detail must be empty
        // although an error was passed.
        QCOMPARE(content.detail, content.symbol == u"exclamationmark.triangle"_s ? catalogError : QString());
    }

    // Nothing is loaded, loading, failed or searched for here. The texts differ from the
    // "noMatching" ones above, which are for lists that have entries but show none.
    void emptyListsTellNothingIsThere_data()
    {
        QTest::addColumn<CatalogDisplayMode>("mode");
        QTest::addColumn<QString>("textKey");
        QTest::newRow("recommend") << CatalogDisplayMode::Recommend << u"plugins.empty.noRecommended"_s;
        QTest::newRow("all") << CatalogDisplayMode::All << u"plugins.empty.noPlugins"_s;
        QTest::newRow("installed") << CatalogDisplayMode::Installed << u"plugins.empty.noInstalled"_s;
    }
    void emptyListsTellNothingIsThere()
    {
        QFETCH(CatalogDisplayMode, mode);
        QFETCH(QString, textKey);
        Input input;
        input.mode = mode;
        const PluginPageContent content = PluginContentBuilder::build(input);
        QCOMPARE(content.state, PluginPageContent::State::Empty);
        QCOMPARE(content.text, I18n::t(textKey));
        QVERIFY(content.detail.isEmpty());
    }

    void recommendedModeWithoutRecommendedItems()
    {
        Input input;
        input.catalog = {catalogItem(u"browser"_s)};
        const PluginPageContent content = PluginContentBuilder::build(input);
        // The search is blank, yet the text is the one for no matches: the catalog has an item,
        // just none that is recommended. The "noRecommended" text is kept for an empty catalog.
        QCOMPARE(content.text, I18n::t(u"plugins.empty.noMatchingRecommended"_s));
    }

    // hasGlobalPlugins takes the installed list alone, so a search that hides all rows, such as
    // "zzz", cannot change its answer. One Bundled plugin gives false even though its source text
    // starts with "global:".
    void globalPluginsIgnoreTheSearch()
    {
        const Input input = library(CatalogDisplayMode::Installed, u"zzz"_s);
        QVERIFY(PluginContentBuilder::hasGlobalPlugins(input.installed));
        QVERIFY(!PluginContentBuilder::hasGlobalPlugins({installed(u"a"_s, true, PluginOrigin::Bundled)}));
    }
};

// Runs without a GUI application object, which suffices because the tests handle plain values
// only.
QTEST_GUILESS_MAIN(tst_PluginPageContent)
#include "tst_PluginPageContent.moc"
