/*
 * Checks the library of brand design documents: which folders are indexed, how names and aliases
 * are derived, how a task text picks brands, and which files end up in a workspace. Apart from the
 * missing-library case, the tests build a manager over the small fixture library. The preparation
 * tests then write into a temporary folder and read the results back, partly against golden files.
 * No manager is shared, so one test's preparation cannot affect another. Brand lists are compared
 * in order, so ranking is part of what is checked.
 */
#include "Features/Agents/Marketplace/DesignSystemManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The macro has to expand to a string literal, because the compiler joins it to the suffix inside
// QStringLiteral.
const QString fixtureLibrary = QStringLiteral(ZORVATH_AGENTS_FIXTURES "/DesignSystems");

QString fixture(const QString &name)
{
    // Opened without the Text flag, so line endings are not converted and a golden file that
    // differs only in its line breaks fails the comparison.
    QFile file(QStringLiteral(ZORVATH_AGENTS_FIXTURES "/golden/") + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QString read(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QStringList idsOf(const QList<DesignSystemIndexEntry> &entries)
{
    QStringList ids;
    for (const DesignSystemIndexEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// Offers two candidate folders, the first of which does not exist. Every test using this manager
// therefore also relies on a missing candidate being passed over in favour of the next.
std::unique_ptr<DesignSystemManager> fixtureManager()
{
    return std::make_unique<DesignSystemManager>([] { return QStringList{"/nonexistent/DesignSystems", fixtureLibrary}; });
}
}

// The design reference library over a small fixture library.
class tst_DesignSystemManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indexesOnlyFoldersWithADocument();
    void entriesCarryDerivedNames();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two have to be renamed together.
    void scoring_data();
    void scoring();
    void preparedWorkspaceMatchesTheGoldenFiles();
    void noTaskChoosesNothing();
    void secondPreparationReplacesTheReferencesButKeepsOtherFiles();
    void missingLibraryStillWritesTheHeaders();
};

void tst_DesignSystemManager::indexesOnlyFoldersWithADocument()
{
    const auto manager = fixtureManager();
    QCOMPARE(manager->allBrands(), (QStringList{"acme-labs", "bmw", "bugatti", "cal-com", "ferrari", "lamborghini",
                                               "renault", "stripe", "tesla", "uber"}));
}

void tst_DesignSystemManager::entriesCarryDerivedNames()
{
    const auto manager = fixtureManager();
    // Position 3 is cal-com in the sorted fixture brands (acme-labs, bmw, bugatti, cal-com). A new
    // fixture folder sorting before it shifts this index and breaks the checks below.
    const DesignSystemIndexEntry calCom = manager->index().at(3);
    QCOMPARE(calCom.displayName, "Cal.com");
    QCOMPARE(calCom.category, "Productivity & SaaS");
    // Compared as sets, so neither the order of the aliases nor a repeated one matters. The
    // keywords below are compared as a list, where both do.
    QCOMPARE(QSet<QString>(calCom.aliases.begin(), calCom.aliases.end()),
             (QSet<QString>{"cal-com", "cal com", "Cal.com", "cal.com"}));
    QCOMPARE(calCom.keywords, (QStringList{"cal-com", "Cal.com", "Productivity & SaaS"}));
    QCOMPARE(calCom.relativePath, "cal-com/DESIGN.md");
    QCOMPARE(calCom.summary, "Cal.com design system reference");
    QCOMPARE(manager->index().at(0).category, "Other");
    QCOMPARE(DesignSystemManager::getBrandDisplayName("ibm"), "Ibm");
    // Empty parts between hyphens are dropped: "-a--b-" leaves only "a" and "b", giving "A B" with
    // no stray spaces.
    QCOMPARE(DesignSystemManager::getBrandDisplayName("-a--b-"), "A B");
    QCOMPARE(DesignSystemManager::getBrandDisplayName("the-verge"), "The Verge");
}

void tst_DesignSystemManager::scoring_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("stripe in any case scores 24, with category 26") << "Checkout like STRIPE for fintech & crypto fans"
                                                                    << QStringList{"stripe"};
    QTest::newRow("display name of cal-com scores 14") << "Booking page a la CAL.COM" << QStringList{"cal-com"};
    // "uber" sits inside "tuberculosis" and still counts, because names are matched anywhere in
    // the text and not as whole words.
    QTest::newRow("no word boundaries") << "a tuberculosis ward portal" << QStringList{"uber"};
    // With no brand named, all six automotive brands match equally and come back in name order.
    // selectBrands does not shorten the list; the limit of five shows up in the prepared
    // workspace.
    QTest::newRow("category alone, cut to five by name") << "automotive cockpit"
                                                         << QStringList{"bmw", "bugatti", "ferrari", "lamborghini",
                                                                        "renault", "tesla"};
    // tesla matches by name and by category, so it moves ahead of the five brands that match by
    // category alone, which stay in name order.
    QTest::newRow("higher score first") << "tesla with a hint of automotive" << QStringList{"tesla", "bmw", "bugatti",
                                                                                            "ferrari", "lamborghini",
                                                                                            "renault"};
    // "another" contains "other", the category of acme-labs, so even the fallback category can
    // select a brand.
    QTest::newRow("other counts inside words") << "another look" << QStringList{"acme-labs"};
    QTest::newRow("blank task") << " \n\t " << QStringList{};
}

void tst_DesignSystemManager::scoring()
{
    QFETCH(QString, task);
    QFETCH(QStringList, expected);
    const auto manager = fixtureManager();
    QCOMPARE(idsOf(manager->selectBrands(task)), expected);
}

void tst_DesignSystemManager::preparedWorkspaceMatchesTheGoldenFiles()
{
    const auto manager = fixtureManager();
    QTemporaryDir dir;
    // Neither "new" nor "workspace" exists yet, so preparing has to create the whole path.
    const QString workspace = dir.filePath("new/workspace");
    const DesignSystemWorkspaceSelection selection =
        manager->prepareWorkspace(workspace, QStringLiteral("A dashboard in the spirit of Automotive brands"));

    // Six brands match "automotive", but a workspace takes five, so tesla, last in name order, is
    // left out.
    QCOMPARE(idsOf(selection.selected), (QStringList{"bmw", "bugatti", "ferrari", "lamborghini", "renault"}));
    QCOMPARE(selection.workspacePath, workspace);
    QCOMPARE(read(workspace + "/DESIGN_SYSTEMS_INDEX.md"), fixture("DESIGN_SYSTEMS_INDEX.md"));
    QCOMPARE(read(workspace + "/DESIGN_SYSTEMS_SELECTION.md"), fixture("DESIGN_SYSTEMS_SELECTION-automotive.md"));
    // References sit in one flat folder, so the brand id goes in front of DESIGN.md to keep the
    // copies apart.
    QCOMPARE(QDir(workspace + "/DesignSystemReferences").entryList(QDir::Files),
             (QStringList{"bmw-DESIGN.md", "bugatti-DESIGN.md", "ferrari-DESIGN.md", "lamborghini-DESIGN.md",
                          "renault-DESIGN.md"}));
    QCOMPARE(read(workspace + "/DesignSystemReferences/bmw-DESIGN.md"), read(fixtureLibrary + "/bmw/DESIGN.md"));
    QCOMPARE(manager->designSystems().size(), 5);
}

void tst_DesignSystemManager::noTaskChoosesNothing()
{
    const auto manager = fixtureManager();
    QTemporaryDir dir;
    manager->prepareWorkspace(dir.path(), std::nullopt);
    const QString selection = read(dir.filePath("DESIGN_SYSTEMS_SELECTION.md"));
    QVERIFY(selection.endsWith("before requesting or applying detailed references."));
    QVERIFY(!selection.contains("## Selection Context"));
    QVERIFY(QDir(dir.filePath("DesignSystemReferences")).isEmpty());

    // The text is 5 + 2100 = 2105 characters long. The selection file must end after the first
    // 2000, which are "Uber " and 1995 times "x".
    const QString longTask = "Uber " + QString(2100, QLatin1Char('x'));
    manager->prepareWorkspace(dir.path(), longTask);
    QVERIFY(read(dir.filePath("DESIGN_SYSTEMS_SELECTION.md")).endsWith("## Selection Context\n" + longTask.left(2000)));
}

void tst_DesignSystemManager::secondPreparationReplacesTheReferencesButKeepsOtherFiles()
{
    const auto manager = fixtureManager();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("DesignSystemReferences"));
    // Sets up an older layout with one folder per brand. Preparing must remove the brand folder
    // but leave a loose file beside it alone.
    QDir().mkpath(dir.filePath("DesignSystems/bmw"));
    QFile::copy(fixtureLibrary + "/bmw/DESIGN.md", dir.filePath("DesignSystems/bmw/DESIGN.md"));
    QFile mine(dir.filePath("DesignSystemReferences/my-notes.md"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    QFile legacyNote(dir.filePath("DesignSystems/keep.md"));
    QVERIFY(legacyNote.open(QIODevice::WriteOnly));
    legacyNote.close();

    manager->prepareWorkspace(dir.path(), QStringLiteral("stripe"));
    // The second run in the same folder must remove stripe-DESIGN.md from the first, while the
    // user's my-notes.md stays.
    manager->prepareWorkspace(dir.path(), QStringLiteral("uber"));

    QCOMPARE(QDir(dir.filePath("DesignSystemReferences")).entryList(QDir::Files),
             (QStringList{"my-notes.md", "uber-DESIGN.md"}));
    QVERIFY(!QFileInfo::exists(dir.filePath("DesignSystems/bmw")));
    QVERIFY(QFileInfo::exists(dir.filePath("DesignSystems/keep.md")));
}

void tst_DesignSystemManager::missingLibraryStillWritesTheHeaders()
{
    // Each ignoreMessage call absorbs one matching warning, and the test fails if an expected one
    // never comes. The two calls together require the warning twice.
    QTest::ignoreMessage(QtWarningMsg, "[DesignSystemManager] DesignSystems folder not found");
    DesignSystemManager manager([] { return QStringList{"/nonexistent"}; });
    QTemporaryDir dir;
    QTest::ignoreMessage(QtWarningMsg, "[DesignSystemManager] DesignSystems folder not found");
    const auto selection = manager.prepareWorkspace(dir.path(), QStringLiteral("stripe"));
    QVERIFY(selection.selected.isEmpty());
    // Four line feeds mean that the index holds its header and no brand rows.
    QCOMPARE(read(dir.filePath("DESIGN_SYSTEMS_INDEX.md")).count('\n'), 4);
    QVERIFY(read(dir.filePath("DESIGN_SYSTEMS_SELECTION.md")).contains("No specific brand"));
}

QTEST_GUILESS_MAIN(tst_DesignSystemManager)
#include "tst_DesignSystemManager.moc"
