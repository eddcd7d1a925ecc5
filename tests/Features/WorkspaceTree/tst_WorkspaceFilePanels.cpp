// The two panels over a workspace folder: the outputs browser follows what
// an agent writes without being asked, and the project files panel names its
// folder, filters five levels deep and starts afresh on a new root.
#include "WorkspaceTreeFixture.h"

#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Localization/LanguageManager.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;

// Steps that set off a new listing run inside relisted(), and the rows are compared only once it
// has returned true. Changes made on disk behind the panel's back are waited for with QTRY_COMPARE
// instead.
class tst_WorkspaceFilePanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputsFollowAnotherProgramsWrites()
    {
        WorkspaceTreeFixture fixture({u"AGENTS.md"_s, u"notes.txt"_s, u"outputs/"_s});
        QStringList openedFiles;
        // The callback records paths in openedFiles by reference, so the list is declared before
        // the panel and outlives it.
        WorkspaceFilePanelViewModel panel({.openFile = [&](const QString &path) { openedFiles.append(path); },
                                           .closeFile = {}});
        WorkspaceFileTree *tree = panel.tree();
        QAbstractItemModelTester tester(tree->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // AGENTS.md and notes.txt are filtered out, while the empty outputs folder already shows.
        QVERIFY(WorkspaceTreeFixture::relisted(*tree, [&] { panel.setRoot({u"Agent Workspace"_s, fixture.root(), false}); }));
        QCOMPARE(WorkspaceTreeFixture::lines(*tree), QStringList{u"outputs"_s});
        // The folder has to be expanded before the files are written, otherwise report.md would
        // get no row of its own below it.
        QVERIFY(WorkspaceTreeFixture::relisted(*tree, [&] { tree->activate(fixture.path(u"outputs"_s), true); }));

        fixture.add(u"outputs/report.md"_s, "# Report\n");
        fixture.add(u"summary.md"_s);
        // Nothing asks the panel to refresh after the two writes. QTRY_COMPARE keeps the event
        // loop running and compares again until the rows match or its time runs out.
        QTRY_COMPARE(WorkspaceTreeFixture::lines(*tree),
                     QStringList({u"outputs"_s, u"  report.md"_s, u"summary.md"_s}));

        tree->activate(fixture.path(u"outputs/report.md"_s), false);
        // One entry also proves that activating the outputs folder earlier expanded it without
        // calling openFile.
        QCOMPARE(openedFiles, QStringList{fixture.path(u"outputs/report.md"_s)});
        QCOMPARE(tree->selectedFilePath(), fixture.path(u"outputs/report.md"_s));
    }

    void outputsCloseTheEditorOfADeletedFile()
    {
        WorkspaceTreeFixture fixture({u"report.md"_s});
        int closed = 0;
        WorkspaceFilePanelViewModel panel({.openFile = {}, .closeFile = [&] { ++closed; }});
        QVERIFY(WorkspaceTreeFixture::relisted(*panel.tree(), [&] { panel.setRoot({{}, fixture.root(), false}); }));
        // The panel has to know which file is being edited before the delete, since it closes the
        // editor only for that file. The file is marked dirty as well: unsaved changes do not keep
        // the editor of a deleted file open, and closeFile runs exactly once.
        panel.setEditingFilePath(fixture.path(u"report.md"_s));
        panel.setEditingFileDirty(true);
        QVERIFY(WorkspaceTreeFixture::relisted(*panel.tree(), [&] { panel.tree()->performDelete(fixture.path(u"report.md"_s)); }));
        QCOMPARE(closed, 1);
        QVERIFY(!panel.tree()->hasEntries());
    }

    // A project shows its own name; the agent's workspace is named in the app's language.
    void projectHeaderNamesTheFolder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("isProjectBound");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("project") << u"en"_s << true << u"site"_s << u"/work/site"_s;
        // The name passed to setRoot is "site" in this row too. Without a bound project it gives
        // way to the localized workspace name, and the path moves behind that name in the
        // subtitle.
        QTest::newRow("agent workspace") << u"en"_s << false << u"Agent Workspace"_s << u"Agent workspace · /work/site"_s;
        QTest::newRow("project in Chinese") << u"zh-Hans"_s << true << u"site"_s << u"/work/site"_s;
        QTest::newRow("agent workspace in Chinese")
            << u"zh-Hans"_s << false << u"智能体工作区"_s << u"智能体工作区 · /work/site"_s;
    }

    void projectHeaderNamesTheFolder()
    {
        QFETCH(QString, language);
        QFETCH(bool, isProjectBound);
        TestHome home;
        // The language manager is shared by the whole process, so the selected language is saved
        // here and put back at the end; otherwise a Chinese row would leave its language to
        // whatever runs next.
        const QString before = LanguageManager::shared()->selectedLanguage();
        LanguageManager::shared()->setSelectedLanguage(language);
        ProjectFilesPanelViewModel panel({});
        // The folder is not created, as the header texts come from the root's name, path and
        // project flag.
        panel.setRoot({u"site"_s, u"/work/site"_s, isProjectBound});
        // QTEST compares with the named column of the current row, which is why title and subtitle
        // are not fetched above.
        QTEST(panel.rootDisplayName(), "title");
        QTEST(panel.rootSubtitle(), "subtitle");
        LanguageManager::shared()->setSelectedLanguage(before);
    }

    void projectFilterReachesFiveLevelsAndSkipsToolFolders()
    {
        // Folders 1 to 4 take up four levels, so five.md lies at level 5, the last one searched,
        // and six.md at level 6 is out of reach. The copy in node_modules is near the top but must
        // still be skipped, while Build differs in case from the hidden name and is searched.
        WorkspaceTreeFixture fixture({u"1/2/3/4/five.md"_s, u"1/2/3/4/5/six.md"_s, u"node_modules/five.md"_s,
                                      u"Build/five.txt"_s, u"dist/"_s});
        ProjectFilesPanelViewModel panel({});
        WorkspaceFileTree *tree = panel.tree();
        QVERIFY(WorkspaceTreeFixture::relisted(*tree, [&] { panel.setRoot({u"ws"_s, fixture.root(), true}); }));
        QCOMPARE(WorkspaceTreeFixture::lines(*tree), QStringList({u"1"_s, u"Build"_s}));
        QVERIFY(WorkspaceTreeFixture::relisted(*tree, [&] { tree->setSearchText(u"five"_s); }));
        QCOMPARE(WorkspaceTreeFixture::lines(*tree), QStringList({u"five.md"_s, u"five.txt"_s}));
        QVERIFY(WorkspaceTreeFixture::relisted(*tree, [&] { tree->setSearchText(u"six"_s); }));
        QVERIFY(WorkspaceTreeFixture::lines(*tree).isEmpty());

        QTemporaryDir other;
        // The search text "six" is still set when the root changes. The new root must clear it and
        // forget the old expanded folders, leaving just the new root in the set.
        QVERIFY(WorkspaceTreeFixture::relisted(*tree, [&] { panel.setRoot({u"other"_s, other.path(), true}); }));
        QVERIFY(tree->searchText().isEmpty());
        QCOMPARE(tree->expandedFolders(), QSet<QString>{other.path()});
    }
};

QTEST_GUILESS_MAIN(tst_WorkspaceFilePanels)
#include "tst_WorkspaceFilePanels.moc"
