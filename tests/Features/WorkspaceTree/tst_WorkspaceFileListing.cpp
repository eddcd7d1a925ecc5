// How a workspace tree reads the disk: the order of a folder, the flattened
// rows with the new-item field, the name search and its depth, the outputs
// filter, the project panel's hidden names and the file symbols.
#include "WorkspaceTreeFixture.h"

#include "Features/WorkspaceTree/Models/WorkspaceFileIconName.h"
#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"
#include "Features/WorkspaceTree/Services/OutputFileFilter.h"
#include "Features/WorkspaceTree/Services/ProjectFileFilter.h"
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryListing.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Pins the locale to English, so the expected sort orders do not depend on the machine's language.
// A caller that needs expanded folders, a new-item parent or a query sets them on the returned
// snapshot before listing.
WorkspaceTreeSnapshot snapshotOf(const QString &root, WorkspaceTreeFilter filter = {})
{
    WorkspaceTreeSnapshot snapshot;
    snapshot.rootPath = root;
    snapshot.filter = std::move(filter);
    snapshot.locale = QLocale(QLocale::English);
    return snapshot;
}

QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &item : items)
        result.append(item.name);
    return result;
}

// Draws depth as two spaces per level, so one string comparison checks order and nesting together:
// a row at depth 2 becomes "    ref.md". The new-item row has no file to name and is drawn as "+".
QStringList indented(const QList<DepthItem> &rows)
{
    QStringList result;
    for (const DepthItem &row : rows)
        result.append(QString(2 * row.depth, QLatin1Char(' ')) + (row.isNewItemMarker() ? QStringLiteral("+") : row.item.name));
    return result;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which Qt Test runs once per
// row. The listing cases hand a snapshot straight to WorkspaceDirectoryListing; only search() goes
// through a WorkspaceFileTree and its model.
class tst_WorkspaceFileListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldersComeFirstThenNamesInNaturalOrder()
    {
        // The entries are given out of order on purpose, and a trailing slash makes a folder. The
        // folder z leads although its name sorts last, a2 precedes a10 because digit runs compare
        // as numbers, and b precedes B2 because case does not separate them.
        WorkspaceTreeFixture fixture({u"b"_s, u"B2"_s, u"a10"_s, u"a2"_s, u"z/"_s});
        const WorkspaceTreeSnapshot snapshot = snapshotOf(fixture.root());
        QCOMPARE(names(WorkspaceDirectoryListing(snapshot).listDirectory(fixture.root())),
                 QStringList({u"z"_s, u"a2"_s, u"a10"_s, u"b"_s, u"B2"_s}));
    }

    void unreadableFoldersAndBrokenLinksListNothing()
    {
        WorkspaceTreeFixture fixture({u"kept.txt"_s});
        // The target "gone" is never created, so the link points nowhere and must not appear
        // beside kept.txt.
        QFile::link(fixture.path(u"gone"_s), fixture.path(u"dangling"_s));
        const WorkspaceTreeSnapshot snapshot = snapshotOf(fixture.root());
        const WorkspaceDirectoryListing listing(snapshot);
        QCOMPARE(names(listing.listDirectory(fixture.root())), QStringList{u"kept.txt"_s});
        // A folder that does not exist gives an empty list, the same answer as a folder with
        // nothing in it.
        QVERIFY(listing.listDirectory(fixture.path(u"missing"_s)).isEmpty());
    }

    void aLinkToAFolderListsAsAFolderAndIsProbedThroughTheLink()
    {
        WorkspaceTreeFixture fixture({u"real/report.md"_s, u"plain.txt"_s});
        QVERIFY(QFile::link(fixture.path(u"real"_s), fixture.path(u"linked"_s)));
        // With the outputs filter on, a folder stays only if something below it counts as an
        // output. "linked" can therefore survive only if the probe follows the link to report.md,
        // while plain.txt drops out.
        const WorkspaceTreeSnapshot snapshot = snapshotOf(fixture.root(), OutputFileFilter(fixture.root()).treeFilter());
        const QList<FileItem> items = WorkspaceDirectoryListing(snapshot).listDirectory(fixture.root());
        QCOMPARE(names(items), QStringList({u"linked"_s, u"real"_s}));
        // "linked" sorts before "real", so the first item is the link, and it must report the kind
        // of its target.
        QVERIFY(items.first().isDirectory);
    }

    void theNewItemFieldFollowsTheExpandedSubtree()
    {
        WorkspaceTreeFixture fixture({u"docs/api/ref.md"_s, u"docs/guide.md"_s, u"notes.txt"_s});
        WorkspaceTreeSnapshot snapshot = snapshotOf(fixture.root());
        // Both levels have to be expanded: without docs/api in the set, ref.md would have no row.
        snapshot.expandedFolders = {fixture.path(u"docs"_s), fixture.path(u"docs/api"_s)};
        snapshot.newItemParent = fixture.path(u"docs"_s);
        // The field sits one level below its parent and after the parent's whole visible subtree.
        // For docs at depth 0 that is depth 1, behind api, ref.md and guide.md but ahead of
        // notes.txt.
        QCOMPARE(indented(WorkspaceDirectoryListing(snapshot).rows()),
                 QStringList({u"docs"_s, u"  api"_s, u"    ref.md"_s, u"  guide.md"_s, u"  +"_s, u"notes.txt"_s}));

        // With the root as parent, the field moves to depth 0 and becomes the last row.
        snapshot.newItemParent = fixture.root();
        QCOMPARE(indented(WorkspaceDirectoryListing(snapshot).rows()).last(), u"+"_s);
    }

    // A depthLimit of -1 stands for no limit; search() translates it. The found and relativePaths
    // lists run in parallel, one entry per result row, and a hit directly in the root has an empty
    // relative path.
    void search_data()
    {
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<int>("depthLimit");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("relativePaths");

        QTest::newRow("trimmed and lower-cased, any depth")
            << u"  Readme\n"_s << -1 << QStringList({u"README.md"_s, u"readme.txt"_s})
            << QStringList({u"docs/api/README.md"_s, QString()});
        // Levels count from the root's own entries as 1: readme.txt is at 1, docs/api.md at 2 and
        // docs/api/README.md at 3. The rows with limits 2 and 3 stand on either side of that last
        // file.
        QTest::newRow("a limit of one searches the root only")
            << u"readme"_s << 1 << QStringList{u"readme.txt"_s} << QStringList{QString()};
        QTest::newRow("a limit of three reaches docs/api") << u"readme"_s << 3
                                                           << QStringList({u"README.md"_s, u"readme.txt"_s})
                                                           << QStringList({u"docs/api/README.md"_s, QString()});
        QTest::newRow("a limit of two stops above docs/api")
            << u"readme"_s << 2 << QStringList{u"readme.txt"_s} << QStringList{QString()};
        // Names are matched, not paths: docs/api/README.md has "api" in its path but is not a hit.
        QTest::newRow("matching folders come first") << u"api"_s << -1 << QStringList({u"api"_s, u"api.md"_s})
                                                     << QStringList({u"docs/api"_s, u"docs/api.md"_s});
        // Zero is a real limit that excludes even the root's entries, so it must not be confused
        // with the unlimited -1.
        QTest::newRow("a limit of zero finds nothing") << u"readme"_s << 0 << QStringList() << QStringList();
    }

    void search()
    {
        QFETCH(QString, searchText);
        QFETCH(int, depthLimit);
        QFETCH(QStringList, found);
        QFETCH(QStringList, relativePaths);
        WorkspaceTreeFixture fixture({u"readme.txt"_s, u"docs/api/README.md"_s, u"docs/api.md"_s});
        WorkspaceFileTree tree;
        // The tree takes an optional limit, where nullopt means unlimited, so the table's negative
        // value is converted here and 0 passes through as 0.
        tree.setSearchDepthLimit(depthLimit < 0 ? std::nullopt : std::optional(depthLimit));
        // The root is listed before the search text is set, so the second relisted() step covers
        // the search alone.
        QVERIFY(WorkspaceTreeFixture::relisted(tree, [&] { tree.setRootPath(fixture.root()); }));
        QVERIFY(WorkspaceTreeFixture::relisted(tree, [&] { tree.setSearchText(searchText); }));
        // Checks the consistency of the row model while the results are read, and reports a
        // violation as a test failure.
        QAbstractItemModelTester tester(tree.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(WorkspaceTreeFixture::lines(tree), found);
        QStringList relative;
        for (int row = 0; row < tree.rows()->rowCount(); ++row)
            relative.append(tree.rows()->index(row).data(WorkspaceFileTreeModel::RelativePathRole).toString());
        QCOMPARE(relative, relativePaths);
    }

    void aLinkBackUpIsSearchedOnce()
    {
        WorkspaceTreeFixture fixture({u"a/note.md"_s});
        // The link leads from a/loop back to the root, which makes a/loop/a/loop and so on without
        // end. A single note.md shows that a folder already visited is not walked again through
        // the link.
        QVERIFY(QFile::link(fixture.root(), fixture.path(u"a/loop"_s)));
        WorkspaceTreeSnapshot snapshot = snapshotOf(fixture.root());
        snapshot.query = u"note"_s;
        QCOMPARE(names(WorkspaceDirectoryListing(snapshot).searchFiles()), QStringList{u"note.md"_s});
    }

    // Each row lists what is created on disk and which root entries remain after filtering. A file
    // is judged by its name, a folder also by what the probe finds below it.
    void outputsPanelShows_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("agent files and dot-names hidden")
            << QStringList({u"AGENTS.md"_s, u"SOUL.md"_s, u".env"_s, u"notes.txt"_s, u"summary.md"_s})
            << QStringList{u"summary.md"_s};
        // README.pdf passes on its extension, whereas notes.txt has neither a matching name nor a
        // matching extension.
        QTest::newRow("a token anywhere in the name, or a pdf")
            << QStringList({u"catalog.json"_s, u"README.pdf"_s, u"notes.txt"_s})
            << QStringList({u"catalog.json"_s, u"README.pdf"_s});
        QTest::newRow("a container shows even empty") << QStringList{u"Reports/"_s} << QStringList{u"Reports"_s};
        // Counted from src, a is level 1, b level 2 and result.txt level 3, the deepest the probe
        // reaches. The extra folder c in the next row moves the file to level 4, and src
        // disappears.
        QTest::newRow("an output three levels down") << QStringList{u"src/a/b/result.txt"_s} << QStringList{u"src"_s};
        QTest::newRow("an output four levels down") << QStringList{u"src/a/b/c/result.txt"_s} << QStringList();
        // The empty logs folder is enough to keep src visible; no file has to be found in it.
        QTest::newRow("a container folder two levels down") << QStringList{u"src/a/b/logs/"_s} << QStringList{u"src"_s};
        // What the panel would hide cannot keep its parent visible: x.txt lies in a dot-folder and
        // AGENTS.md is an agent file.
        QTest::newRow("only hidden candidates")
            << QStringList({u"src/.output/x.txt"_s, u"src/AGENTS.md"_s}) << QStringList();
        QTest::newRow("agent files hidden below the root, other case is not an output")
            << QStringList({u"work/SOUL.md"_s, u"work/soul.md"_s, u"work/.cache/"_s}) << QStringList();
    }

    void outputsPanelShows()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, shown);
        WorkspaceTreeFixture fixture(entries);
        // The filter and the snapshot get the same root, because the filter judges a path by the
        // folders below its own root.
        const WorkspaceTreeSnapshot snapshot = snapshotOf(fixture.root(), OutputFileFilter(fixture.root()).treeFilter());
        QCOMPARE(names(WorkspaceDirectoryListing(snapshot).listDirectory(fixture.root())), shown);
    }

    void everythingBelowAContainerIsAnOutput()
    {
        WorkspaceTreeFixture fixture({u"Reports/2024/data.csv"_s});
        const OutputFileFilter filter(fixture.root());
        // "2024" says nothing about outputs by itself; it passes because its parent is Reports.
        // The items are built by hand as name, path and whether it is a folder.
        QVERIFY(filter.shouldShowItem({u"2024"_s, fixture.path(u"Reports/2024"_s), true}));
        QVERIFY(filter.shouldShowItem({u"data.csv"_s, fixture.path(u"Reports/2024/data.csv"_s), false}));
        // Only the leading root goes: a root path repeated further down is a plain folder name.
        const OutputFileFilter nested(u"/ws"_s);
        QVERIFY(!nested.isInsideOutputContainer(u"/ws/src/ws/notes.txt"_s));
        QVERIFY(nested.isInsideOutputContainer(u"/ws/logs/ws/notes.txt"_s));
        // The root's own name does not count: a workspace that happens to be called logs is not
        // one big output container.
        QVERIFY(!OutputFileFilter(u"/ws/logs"_s).isInsideOutputContainer(u"/ws/logs/notes.txt"_s));
        // Folders in turn, and one folder under two roots: each answer stands on its own.
        QVERIFY(nested.isInsideOutputContainer(u"/ws/logs/a.txt"_s));
        // The same filter has just answered true for a file in logs. An answer remembered without
        // its folder would come back true here too.
        QVERIFY(!nested.isInsideOutputContainer(u"/ws/src/a.txt"_s));
        QVERIFY(nested.isInsideOutputContainer(u"/ws/logs/b.txt"_s));
        // The folder /ws/logs is a container under the root /ws but is the root itself here, so a
        // remembered answer would have to be tied to the root as well.
        QVERIFY(!OutputFileFilter(u"/ws/logs"_s).isInsideOutputContainer(u"/ws/logs/b.txt"_s));
        // With nothing after the slash, the path is the container itself, and a container is not
        // inside itself.
        QVERIFY(!nested.isInsideOutputContainer(u"/ws/logs/"_s));
    }

    void projectPanelHiddenNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        // Matching is exact and case-sensitive: "build" is hidden but "Build" is not, and
        // "dist.txt" does not match by its beginning. A leading dot hides a name whatever follows
        // it. The name also serves as the row's tag.
        for (const char *name : {"node_modules", "dist", "build", "DerivedData", ".git", ".anything"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"Build", "src", "dist.txt"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void projectPanelHiddenNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        QCOMPARE(ProjectFileFilter::isHiddenItemName(name), hidden);
    }

    // The extension is compared without regard to case, as "MD" and "YML" show. Only the part
    // after the last dot counts, so archive.tar.gz is looked up as "gz" and gets the plain "doc"
    // symbol, like Makefile, which has no extension.
    void fileSymbols_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("md") << u"notes.MD"_s << u"doc.richtext"_s;
        QTest::newRow("json") << u"data.json"_s << u"curlybraces"_s;
        QTest::newRow("yml") << u"config.YML"_s << u"list.bullet.rectangle"_s;
        QTest::newRow("py") << u"app.py"_s << u"chevron.left.forwardslash.chevron.right"_s;
        QTest::newRow("ts") << u"main.ts"_s << u"chevron.left.forwardslash.chevron.right"_s;
        QTest::newRow("no extension") << u"Makefile"_s << u"doc"_s;
        QTest::newRow("last extension") << u"archive.tar.gz"_s << u"doc"_s;
    }

    void fileSymbols()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QCOMPARE(workspaceFileIconName(name), symbol);
    }

    void pathsMatchWholeComponents_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("remapped");
        QTest::newRow("itself") << u"/ws/rep"_s << u"/ws/rep"_s << true << u"/new"_s;
        QTest::newRow("below") << u"/ws/rep/a.md"_s << u"/ws/rep"_s << true << u"/new/a.md"_s;
        // "/ws/report.md" begins with the text "/ws/rep", but the next character is not a slash,
        // so it is a sibling. Plain prefix matching would turn it into "/newort.md".
        QTest::newRow("a longer sibling") << u"/ws/report.md"_s << u"/ws/rep"_s << false << u"/ws/report.md"_s;
        QTest::newRow("repeated further down") << u"/ws/rep/x/ws/rep/b"_s << u"/ws/rep"_s << true
                                               << u"/new/x/ws/rep/b"_s;
    }

    void pathsMatchWholeComponents()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QFETCH(QString, remapped);
        QCOMPARE(WorkspacePathRules::isSameOrInside(path, folder), inside);
        // A path outside the folder comes back unchanged. Inside it only the leading folder is
        // replaced, so "/ws/rep/x/ws/rep/b" keeps its second "/ws/rep".
        QCOMPARE(WorkspacePathRules::remapped(path, folder, u"/new"_s), remapped);
    }
};

QTEST_GUILESS_MAIN(tst_WorkspaceFileListing)
#include "tst_WorkspaceFileListing.moc"
