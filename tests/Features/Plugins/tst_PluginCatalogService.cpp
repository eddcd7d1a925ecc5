/*
 * Builds throwaway plugin catalogs on disk and checks what the reader makes of them: titles,
 * categories, icons, order, installability and the error for an absent plugins folder. Fixture
 * writers fill a temporary root, readCatalog or parseCatalog turns it into items, and describe
 * flattens these to one line per item, so one list comparison covers content and order together.
 * The remaining tests hand values straight to static helpers or compare items in memory. Tests
 * that need files each make their own QTemporaryDir, so nothing passes from one to the next.
 */
#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/Services/PluginFolderReader.h"
#include "Features/Plugins/Services/PluginUninstallCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

// Lets the optional folder column of globalInstallURL_data be stored in the test table, whose
// cells are handled by meta type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Parent folders are made first because QFile::open does not create them. QVERIFY returns only
// from this helper, so a failed open marks the running test as failed but its next statements
// still run.
void write(const QString &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir(root).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// name|displayName|source|category|installable|relativePath|icon file name
QStringList describe(const QList<PluginCatalogItem> &items)
{
    QStringList lines;
    for (const PluginCatalogItem &item : items) {
        // A dash stands for "not installable" or "no icon". The icon is cut down to its file name
        // because the temporary root differs from run to run.
        lines.append(QStringList{item.name, item.displayName, pluginCatalogSourceRawValue(item.source), item.category,
                                 item.isOrvaneInstallable ? u"installable"_s : u"-"_s, item.relativePath,
                                 item.iconURL ? QFileInfo(item.iconURL->toLocalFile()).fileName() : u"-"_s}
                         .join(u'|'));
    }
    return lines;
}

// Names an extension but no plugin, so folders using it must get their name from elsewhere;
// capstring and gamma are expected under their folder names.
const QByteArray loadable = R"({"orvane": {"extensions": ["./index.js"]}})";

// Plugin folders listed without a usable marketplace: manifests, categories, icons.
void writeFolderCatalog(const QString &root, const QString &outsideImage)
{
    // The text "yes" where a flag belongs spoils the whole marketplace, not just this entry: the
    // expected list holds the other folders too, and capstring is not marked as recommended.
    write(root, u".agents/plugins/marketplace.json"_s, R"({"plugins": [{"name": "capstring", "recommended": "yes"}]})");
    // Neither the dot folder, despite its valid manifest, nor the plain file below may turn up in
    // the result.
    write(root, u"plugins/.hidden/orvane.plugin.json"_s, R"({"id": "hidden"})");
    write(root, u"plugins/readme.txt"_s, "not a plugin");

    write(root, u"plugins/memo-sync-tool/package.json"_s,
          R"({"name": "@scope/memo-sync-tool", "version": "1.0.0", "orvane": {"extensions": ["./index.js"]}})");
    write(root, u"plugins/memo-sync-tool/orvane.plugin.json"_s, R"({"kind": "memory"})");
    // The three images rank the search: logo.png is expected although it lies a folder deeper and
    // sorts after a.svg and b.png, so the name "logo" outweighs both depth and alphabet.
    write(root, u"plugins/memo-sync-tool/assets/b.png"_s, "png");
    write(root, u"plugins/memo-sync-tool/assets/a.svg"_s, "svg");
    write(root, u"plugins/memo-sync-tool/assets/deep/logo.png"_s, "png");

    write(root, u"plugins/chat-link/package.json"_s,
          R"({"name": "chat-link", "orvane": {"extensions": ["./i.js"], "channel": "yes"}})");
    // The leading blank keeps this kind from matching "memory", so the channel in package.json
    // decides and the category becomes Communication.
    write(root, u"plugins/chat-link/orvane.plugin.json"_s, R"({"kind": " memory"})");
    write(root, u"plugins/chat-link/assets/x.webp"_s, "webp");
    // An image with an upper-case extension must count too; this one is expected ahead of x.webp.
    write(root, u"plugins/chat-link/assets/PHOTO.JPG"_s, "jpg");

    // Without extensions the folder is not installable, and an empty channel object does not make
    // it Communication, unlike the "yes" of chat-link.
    write(root, u"plugins/no-ext/package.json"_s, R"({"orvane": {"channel": {}}})");
    write(root, u"plugins/no-ext/orvane.plugin.json"_s, R"({"id": "no-ext", "displayName": "No Ext"})");

    write(root, u"plugins/capstring/package.json"_s, loadable);
    // The capabilities value has the wrong type, which costs the whole manifest: the title falls
    // back to "Capstring" instead of "Shown?". The file still exists, and with the extensions in
    // package.json that is enough to stay installable.
    write(root, u"plugins/capstring/orvane.plugin.json"_s, R"({"displayName": "Shown?", "capabilities": "one"})");
    write(root, u"plugins/capstring/assets/b.png"_s, "png");
    write(root, u"plugins/capstring/assets/a.png"_s, "png");

    // Null counts as absent for both name and channel. Extensions are present, but with no
    // orvane.plugin.json beside them the item is expected not to be installable.
    write(root, u"plugins/nulls/package.json"_s, R"({"name": null, "orvane": {"extensions": ["x"], "channel": null}})");

    // Once JSON is decoded the icon value still has blanks and quotation marks around
    // assets/pic.svg. They must be stripped, and the declared file then beats icon.png, which the
    // folder search could find.
    write(root, u"plugins/iconic/orvane.plugin.json"_s,
          "{\"id\": \"iconic\", \"icon\": \" \\\"assets/pic.svg\\\" \", \"channels\": [\"c\"]}");
    write(root, u"plugins/iconic/assets/pic.svg"_s, "svg");
    write(root, u"plugins/iconic/assets/icon.png"_s, "png");

    // A declared icon that does not exist must not end the search: real.webp from the assets
    // folder is used instead.
    write(root, u"plugins/missing-icon/orvane.plugin.json"_s, R"({"icon": "assets/nope.png"})");
    write(root, u"plugins/missing-icon/assets/real.webp"_s, "webp");

    // This path leads to a real image inside the catalog but outside the plugin's own folder, so
    // the item must end up without an icon. The next three folders try the file system root, an
    // absolute path and links.
    write(root, u"plugins/escape-up/orvane.plugin.json"_s, R"({"icon": "../iconic/assets/icon.png"})");
    write(root, u"plugins/escape-root/orvane.plugin.json"_s, R"({"icon": "/"} )");
    write(root, u"plugins/escape-absolute/orvane.plugin.json"_s,
          QByteArray(R"({"icon": ")") + outsideImage.toUtf8() + R"("})");
    write(root, u"plugins/escape-link/orvane.plugin.json"_s, R"({"icon": "link.png"})");
    // The link sits inside the plugin folder while its target does not, so checking the path text
    // alone would accept it. The second link, in assets, puts the same question to the folder
    // search rather than to the declared icon.
    QFile::link(outsideImage, QDir(root).filePath(u"plugins/escape-link/link.png"_s));
    QDir().mkpath(QDir(root).filePath(u"plugins/escape-link/assets"_s));
    QFile::link(outsideImage, QDir(root).filePath(u"plugins/escape-link/assets/out.png"_s));
}

// A marketplace with duplicates, escapes, a missing folder and recommended entries.
void writeMarketCatalog(const QString &root)
{
    // Entries naming the same plugin id compete. A recommended one wins first, then the lower
    // order, then the earlier position: rec-two (9, tagged) beats rec-one (1), alpha-two (3) beats
    // alpha-one (5), and eq-one beats eq-two at 7 each. The tag matches despite its blanks and
    // capital. Paths leading out of the root, "/etc" and "./plugins/../../outside", are dropped,
    // while "./././plugins/gamma" is reduced to plugins/gamma.
    write(root, u".agents/plugins/marketplace.json"_s, R"({"plugins": [
        {"path": "plugins/alpha-one", "order": 5},
        {"path": "plugins/alpha-two", "order": 3},
        {"path": "plugins/eq-one", "order": 7},
        {"path": "plugins/eq-two", "order": 7},
        {"path": "plugins/rec-one", "order": 1},
        {"path": "plugins/rec-two", "order": 9, "tags": [" Recommend "]},
        {"path": "/etc"},
        {"path": "./././plugins/gamma"},
        {"path": "./plugins/../../outside"},
        {"name": "ghost", "source": null},
        {"source": {"path": "plugins/Recommend/delta"}},
        {"id": "solo", "tags": ["tools"]}
    ]})");
    write(root, u"plugins/alpha-one/orvane.plugin.json"_s, R"({"id": "alpha", "displayName": "Alpha One"})");
    write(root, u"plugins/alpha-two/orvane.plugin.json"_s, R"({"id": "alpha", "displayName": "Alpha Two"})");
    write(root, u"plugins/eq-one/orvane.plugin.json"_s, R"({"id": "eq", "displayName": "Eq One"})");
    write(root, u"plugins/eq-two/orvane.plugin.json"_s, R"({"id": "eq", "displayName": "Eq Two"})");
    write(root, u"plugins/rec-one/orvane.plugin.json"_s, R"({"id": "rec", "displayName": "Rec One"})");
    write(root, u"plugins/rec-two/orvane.plugin.json"_s, R"({"id": "rec", "displayName": "Rec Two"})");
    write(root, u"plugins/gamma/package.json"_s, loadable);
    write(root, u"plugins/gamma/orvane.plugin.json"_s, R"({"version": "2"})");
    // This entry has no tag; the path segment "Recommend" is what places it among the recommended
    // items.
    write(root, u"plugins/Recommend/delta/orvane.plugin.json"_s, R"({"id": "delta"})");
    // An empty folder is enough for solo, and ghost gets none at all, yet both are expected in the
    // list with a path built from their name.
    QDir().mkpath(QDir(root).filePath(u"plugins/solo"_s));
}

} // namespace

// Reading the catalog folder into sorted items, and the uninstall clean-up path.
class tst_PluginCatalogService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldersWithoutUsableMarketplaceAreListedByTitle()
    {
        QTemporaryDir dir;
        // The catalog sits one level below the temporary folder, so that outside/secret.png is a
        // real, readable image beyond the catalog root.
        const QString root = dir.filePath(u"catalog"_s);
        write(dir.path(), u"outside/secret.png"_s, "png");
        writeFolderCatalog(root, dir.filePath(u"outside/secret.png"_s));

        const auto items = PluginCatalogService::readCatalog(root);
        // QVERIFY leaves the test on failure, so the items are not dereferenced below when reading
        // gave an error.
        QVERIFY(items.has_value());
        QCOMPARE(describe(*items), (QStringList{
                                       u"capstring|Capstring|all|Productivity|installable|plugins/capstring|a.png"_s,
                                       u"chat-link|Chat Link|all|Communication|installable|plugins/chat-link|PHOTO.JPG"_s,
                                       u"escape-absolute|Escape Absolute|all|Productivity|-|plugins/escape-absolute|-"_s,
                                       u"escape-link|Escape Link|all|Productivity|-|plugins/escape-link|-"_s,
                                       u"escape-root|Escape Root|all|Productivity|-|plugins/escape-root|-"_s,
                                       u"escape-up|Escape Up|all|Productivity|-|plugins/escape-up|-"_s,
                                       u"iconic|Iconic|all|Communication|-|plugins/iconic|pic.svg"_s,
                                       u"memo-sync-tool|Memo Sync Tool|all|Memory|installable|plugins/memo-sync-tool|logo.png"_s,
                                       u"missing-icon|Missing Icon|all|Productivity|-|plugins/missing-icon|real.webp"_s,
                                       u"no-ext|No Ext|all|Productivity|-|plugins/no-ext|-"_s,
                                       u"nulls|Nulls|all|Productivity|-|plugins/nulls|-"_s,
                                   }));
        const PluginCatalogItem &capstring = items->first();
        // With its manifest rejected and no description in package.json, both texts fall back to
        // the same default.
        QCOMPARE(capstring.description, u"Orvane plugin"_s);
        QCOMPARE(capstring.longDescription, u"Orvane plugin"_s);
        QVERIFY(capstring.capabilities.isEmpty());
        QCOMPARE(capstring.orvanePluginID, u"capstring"_s);
    }

    void marketplaceKeepsOneEntryPerNameAndSortsRecommendedFirst()
    {
        QTemporaryDir dir;
        writeMarketCatalog(dir.path());
        const auto items = PluginCatalogService::readCatalog(dir.path());
        QVERIFY(items.has_value());
        // Recommended items come first, then lower orders: alpha (3) before eq (7). Items without
        // an order follow, here gamma, ghost and solo by title.
        QCOMPARE(describe(*items), (QStringList{
                                       u"rec|Rec Two|recommend|Productivity|-|plugins/rec-two|-"_s,
                                       u"delta|Delta|recommend|Productivity|-|plugins/Recommend/delta|-"_s,
                                       u"alpha|Alpha Two|all|Productivity|-|plugins/alpha-two|-"_s,
                                       u"eq|Eq One|all|Productivity|-|plugins/eq-one|-"_s,
                                       u"gamma|Gamma|all|Productivity|installable|plugins/gamma|-"_s,
                                       u"ghost|Ghost|all|Productivity|-|plugins/ghost|-"_s,
                                       u"solo|Solo|all|Productivity|-|plugins/solo|-"_s,
                                   }));
        // Index 4 is gamma, whose package.json has no version, so the value can only come from
        // orvane.plugin.json.
        QCOMPARE(items->at(4).version, u"2"_s);
    }

    void manifestTextsAndReadmeFillTheItem()
    {
        QTemporaryDir dir;
        // There is no orvane.plugin.json here, so name, version, description and keywords must
        // come from package.json and the long text from the README.
        write(dir.path(), u"plugins/notes/package.json"_s,
              R"({"name": "notes", "version": "0.1", "description": " From package ", "keywords": ["k"],
                  "orvane": {"extensions": ["a", "b"]}})");
        write(dir.path(), u"plugins/notes/README.md"_s, "\n  # Notes\n\nLong text.\n\n");
        write(dir.path(), u"plugins/plain/orvane.plugin.json"_s,
              R"({"name": " Plain Name ", "description": "Own", "longDescription": "Long own", "developerName": "Dev", )"
              R"("category": "Tools", "capabilities": [" a "], "keywords": [], "systemIcon": "star", )"
              "\"homepageURL\": \"https://h\", \"repositoryURL\": \" \", \"version\": \"3\"}");
        // The manifest already gives a longDescription, which takes precedence over this text.
        write(dir.path(), u"plugins/plain/README.md"_s, "ignored");
        write(dir.path(), u"plugins/sly/orvane.plugin.json"_s,
              R"({"homepageURL": "file:///etc/passwd", "systemIcon": "star\u0000.svg"})");
        // The symbol name is 1 << 20, that is 1,048,576, letters long. The mail link carries a
        // query that must be cut off while the link itself is kept.
        write(dir.path(), u"plugins/post/orvane.plugin.json"_s,
              R"({"homepageURL": "mailto:a@b.c?attach=/etc/passwd", "systemIcon": ")" + QByteArray(1 << 20, 'a') + "\"}");

        const auto items = PluginCatalogService::readCatalog(dir.path());
        QVERIFY(items.has_value());
        QCOMPARE(items->size(), 4);
        // Title order fixes the indexes used below: Notes 0, Plain Name 1, Post 2, Sly 3.
        QVERIFY(!items->at(3).homepageURL); // only a web or mail link is kept
        QCOMPARE(items->at(2).homepageURL, std::optional<QString>(u"mailto:a@b.c"_s));
        // A symbol name that is none leaves the plugin's own icon or the default.
        QVERIFY(!items->at(2).systemIconName);
        QVERIFY(!items->at(3).systemIconName);
        const PluginCatalogItem notes = items->at(0);
        QCOMPARE(notes.displayName, u"Notes"_s);
        QCOMPARE(notes.description, u"From package"_s);
        QCOMPARE(notes.longDescription, u"# Notes\n\nLong text."_s);
        QCOMPARE(notes.version, u"0.1"_s);
        QCOMPARE(notes.keywords, QStringList{u"k"_s});
        // Two extensions do not suffice without an orvane.plugin.json.
        QVERIFY(!notes.isOrvaneInstallable);

        const PluginCatalogItem plain = items->at(1);
        QCOMPARE(plain.displayName, u"Plain Name"_s);
        QCOMPARE(plain.longDescription, u"Long own"_s);
        QCOMPARE(plain.developerName, u"Dev"_s);
        QCOMPARE(plain.category, u"Tools"_s);
        // Capabilities keep their blanks, unlike the display name, which is trimmed.
        QCOMPARE(plain.capabilities, QStringList{u" a "_s});
        QVERIFY(plain.keywords.isEmpty());
        QCOMPARE(plain.systemIconName, std::optional<QString>(u"star"_s));
        QCOMPARE(plain.homepageURL, std::optional<QString>(u"https://h"_s));
        QVERIFY(!plain.repositoryURL);
    }

    void pluginsFolderDecidesWhetherTheCatalogReads()
    {
        QTemporaryDir dir;
        write(dir.path(), u".agents/plugins/marketplace.json"_s, R"({"plugins": [{"name": "a"}]})");
        // parseCatalog is a coroutine; waitFor runs an event loop until it has finished and hands
        // back its result. A marketplace entry does not make up for the absent plugins folder.
        const auto missing = QCoro::waitFor(PluginCatalogService::parseCatalog(dir.path()));
        QVERIFY(!missing.has_value());
        QCOMPARE(missing.error().localizedDescription(), u"Plugin catalog is missing the plugins directory."_s);

        QDir().mkpath(dir.filePath(u"plugins"_s));
        // The marketplace has to go as well: an entry whose folder is absent is still listed, as
        // ghost shows, so "a" would keep the result from being empty.
        QDir(dir.path()).remove(u".agents/plugins/marketplace.json"_s);
        const auto empty = QCoro::waitFor(PluginCatalogService::parseCatalog(dir.path()));
        QVERIFY(empty.has_value());
        QVERIFY(empty->isEmpty());
    }

    void itemsDifferingOnlyInIconAreDifferent()
    {
        PluginCatalogItem a;
        a.id = a.name = u"x"_s;
        PluginCatalogItem b = a;
        QCOMPARE(a, b);
        // Equal items must hash alike for hashed containers to work. After the icon changes only
        // inequality is checked, since different items may share a hash.
        QCOMPARE(qHash(a), qHash(b));
        b.iconURL = QUrl::fromLocalFile(u"/tmp/x.png"_s);
        QVERIFY(a != b);
    }

    void displayNameForPlugin_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("three words") << u"web-search-pro"_s << u"Web Search Pro"_s;
        // Splitting at hyphens gives "my", "", "tool" and ""; the empty parts are dropped, so no
        // double or trailing blanks remain.
        QTest::newRow("doubled and trailing hyphens") << u"my--tool-"_s << u"My Tool"_s;
        QTest::newRow("no hyphen") << u"memo"_s << u"Memo"_s;
        // Only the first letter of a word is raised; the others are left as they are.
        QTest::newRow("inner case kept") << u"mIxed-cASE"_s << u"MIxed CASE"_s;
        QTest::newRow("only hyphens") << u"--"_s << QString();
    }

    void displayNameForPlugin()
    {
        QFETCH(QString, id);
        QFETCH(QString, displayName);
        QCOMPARE(PluginFolderReader::displayNameForPlugin(id), displayName);
    }

    void globalInstallURL_data()
    {
        QTest::addColumn<QString>("pluginID");
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<QString>>("folder");
        // The test passes this root with a trailing slash, yet the expected folders hold a single
        // one, so the join must not double it.
        const QString root = u"/home/u/.orvane/extensions"_s;
        QTest::newRow("folder from the source") << u"id"_s << u"global:weather/dist/index.js"_s
                                                << std::optional<QString>(root + u"/weather"_s);
        // The text after the prefix is "//weather/x", whose first two segments are empty; weather
        // is the first that counts.
        QTest::newRow("empty segments skipped") << u"id"_s << u"global://weather/x"_s
                                                << std::optional<QString>(root + u"/weather"_s);
        QTest::newRow("source prefix alone uses the id") << u" memo "_s << u"global:"_s
                                                         << std::optional<QString>(root + u"/memo"_s);
        QTest::newRow("blank segment uses the id") << u"memo"_s << u"global: /x"_s
                                                   << std::optional<QString>(root + u"/memo"_s);
        // The result must be a folder directly below the root. Joined as it stands, ".." would
        // name /home/u/.orvane and "." the extensions folder itself, so both give no folder, as do
        // names with a slash or backslash.
        QTest::newRow("dot dot") << u"id"_s << u"global:../x"_s << std::optional<QString>();
        QTest::newRow("dot") << u"id"_s << u"global:./x"_s << std::optional<QString>();
        QTest::newRow("id with slash") << u"a/b"_s << u"global:"_s << std::optional<QString>();
        QTest::newRow("backslash") << u"id"_s << u"global:a\\b/x"_s << std::optional<QString>();
        QTest::newRow("blank id") << u"  "_s << u"global:"_s << std::optional<QString>();
        // A usable id is not enough: without the "global:" prefix no folder is returned.
        QTest::newRow("stock source") << u"id"_s << u"stock:id/index.js"_s << std::optional<QString>();
        QTest::newRow("no source") << u"id"_s << QString() << std::optional<QString>();
    }

    void globalInstallURL()
    {
        QFETCH(QString, pluginID);
        QFETCH(QString, source);
        QFETCH(std::optional<QString>, folder);
        QCOMPARE(PluginUninstallCleanup::globalInstallURL(pluginID, source, u"/home/u/.orvane/extensions/"_s), folder);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_PluginCatalogService)
#include "tst_PluginCatalogService.moc"
