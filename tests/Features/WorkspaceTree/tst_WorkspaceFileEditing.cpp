// The edits of the tree's rows on a real folder: new items, renames, cut,
// copy and paste under free names, and deletes, with what they do to the
// open file and the clipboard.
#include "WorkspaceTreeFixture.h"

#include "Features/WorkspaceTree/Services/WorkspaceFileOperations.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Listings of the tree may finish after the call that caused them, so the edits made through the
// tree run inside relisted, which attaches its spy before the change. Checks on disk and on rows
// then follow the completed listing. Tests of the file operations' own error codes call those
// functions directly and need no such wait.
class tst_WorkspaceFileEditing : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceTreeFixture> m_fixture;
    // Declared after the fixture and so destroyed before it: the tree is gone when the temporary
    // folder is removed.
    std::unique_ptr<WorkspaceFileTree> m_tree;

    WorkspaceFileTree &tree() { return *m_tree; }
    QString path(const QString &relative) const { return m_fixture->path(relative); }

    // A tree over a fresh folder with these entries, its root open.
    void open(const QStringList &entries)
    {
        // Both objects are replaced for each call, so no selection, clipboard or file carries over
        // from one data row to the next.
        m_fixture = std::make_unique<WorkspaceTreeFixture>(entries);
        m_tree = std::make_unique<WorkspaceFileTree>();
        // Has to be set before the root path, so that the first listing already shows the root's
        // entries and the root counts as an expanded folder.
        m_tree->setExpandRootOnAppear(true);
        QVERIFY(WorkspaceTreeFixture::relisted(*m_tree, [this] { m_tree->setRootPath(m_fixture->root()); }));
    }

private Q_SLOTS:
    void copiesTakeTheNextFreeName_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("copies");
        // The file is pasted three times into its own folder. The original takes the plain name,
        // so the first paste gets "copy", and numbering starts with 2 at the second. The extension
        // stays last, for folders with a dot as well, while ".env" counts as a name without
        // extension.
        QTest::newRow("file") << u"notes.txt"_s
                              << QStringList({u"notes copy.txt"_s, u"notes copy 2.txt"_s, u"notes copy 3.txt"_s});
        QTest::newRow("no extension") << u"Makefile"_s << QStringList{u"Makefile copy"_s};
        QTest::newRow("folder with a dot") << u"data.v2/"_s << QStringList{u"data copy.v2"_s};
        QTest::newRow("folder") << u"src/"_s << QStringList{u"src copy"_s};
        QTest::newRow("dot-name") << u".env"_s << QStringList{u".env copy"_s};
    }

    void copiesTakeTheNextFreeName()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, copies);
        open({entry});
        // The trailing slash tells the fixture to make a folder but is no part of the name, so
        // "src/" is copied as "src".
        const QString name = entry.chopped(entry.endsWith(u'/') ? 1 : 0);
        tree().copy(path(name));
        for (const QString &copy : copies) {
            QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performPaste(m_fixture->root()); }));
            QVERIFY2(m_fixture->exists(copy), qPrintable(copy));
        }
        // A copy stays on the clipboard after pasting, which is what makes the repeated pastes
        // above possible.
        QCOMPARE(tree().clipboardPath(), path(name));
    }

    void aFolderCopiesWithItsContentAndLinksAsLinks()
    {
        open({u"src/a.txt"_s, u"dest/"_s});
        // The link is relative, so its target depends on where the link lies. Copied as a link it
        // points to the file in dest/src; a copy that kept the absolute target would still point
        // into the old src, and a copy of the file's content would have no link target.
        QVERIFY(QFile::link(u"a.txt"_s, path(u"src/link"_s)));
        tree().copy(path(u"src"_s));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performPaste(path(u"dest"_s)); }));
        QVERIFY(m_fixture->exists(u"dest/src/a.txt"_s));
        QCOMPARE(QFileInfo(path(u"dest/src/link"_s)).symLinkTarget(), path(u"dest/src/a.txt"_s));
        // Pasting into a folder also opens it, so the new entry can be seen.
        QVERIFY(tree().expandedFolders().contains(path(u"dest"_s)));
    }

    void pasteIntoItselfIsRefused_data()
    {
        QTest::addColumn<bool>("isCut");
        QTest::addColumn<QString>("destination");
        QTest::newRow("copy into itself") << false << u"src"_s;
        // The sub-folder case is the one that could run on without end, since each copied level
        // would again contain the folder being filled.
        QTest::newRow("copy into a sub-folder") << false << u"src/deep"_s;
        QTest::newRow("cut into a sub-folder") << true << u"src/deep"_s;
    }

    void pasteIntoItselfIsRefused()
    {
        QFETCH(bool, isCut);
        QFETCH(QString, destination);
        open({u"src/deep/x.txt"_s});
        isCut ? tree().cut(path(u"src"_s)) : tree().copy(path(u"src"_s));
        // Even a refused paste causes a listing, so the wait ends here as well.
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performPaste(path(destination)); }));
        QVERIFY(!m_fixture->exists(destination + u"/src"_s));
        // Checks the free name too, so that a refusal is not confused with a paste under "src
        // copy".
        QVERIFY(!m_fixture->exists(destination + u"/src copy"_s));
        QVERIFY(m_fixture->exists(u"src/deep/x.txt"_s));
        // The refused source stays on the clipboard, for a cut as for a copy.
        QCOMPARE(tree().clipboardPath(), path(u"src"_s));
    }

    void aCutOntoATakenNameChangesNothingAndKeepsTheClipboard()
    {
        open({u"a.txt"_s, u"other/a.txt"_s});
        // Writes over the empty files made by open, so the two can be told apart by their content
        // afterwards.
        m_fixture->add(u"a.txt"_s, "mine");
        m_fixture->add(u"other/a.txt"_s, "theirs");
        tree().cut(path(u"a.txt"_s));
        // Unlike a copy, a cut does not look for a free name: when the name is taken the move is
        // refused, and the clipboard keeps the path for another try.
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performPaste(path(u"other"_s)); }));
        QCOMPARE(m_fixture->read(u"a.txt"_s), "mine");
        QCOMPARE(m_fixture->read(u"other/a.txt"_s), "theirs");
        QCOMPARE(tree().clipboardPath(), path(u"a.txt"_s));
    }

    void aCutFolderTakesTheOpenFileAlong()
    {
        open({u"src/rep/a.md"_s, u"src/report.md"_s, u"dest/"_s});
        tree().setSelectedFilePath(path(u"src/rep/a.md"_s));
        QSignalSpy opened(&tree(), &WorkspaceFileTree::openFileRequested);
        tree().cut(path(u"src/rep"_s));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performPaste(path(u"dest"_s)); }));
        // The path of the open file is rebuilt below the new place: src/rep/a.md becomes
        // dest/rep/a.md. The request to open it is sent once, with the new path.
        QCOMPARE(tree().selectedFilePath(), path(u"dest/rep/a.md"_s));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), path(u"dest/rep/a.md"_s));
        // A successful cut empties the clipboard, as the old path no longer exists.
        QVERIFY(tree().clipboardPath().isEmpty());
    }

    void aCutNeighbourWithTheSamePrefixLeavesTheOpenFile()
    {
        open({u"rep/x.txt"_s, u"report.md"_s, u"dest/"_s});
        tree().setSelectedFilePath(path(u"report.md"_s));
        QSignalSpy opened(&tree(), &WorkspaceFileTree::openFileRequested);
        // "rep" is the beginning of the text "report.md" but not a folder above it. A comparison
        // of bare text would take the open file for a part of the move; whole path parts have to
        // be compared.
        tree().cut(path(u"rep"_s));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performPaste(path(u"dest"_s)); }));
        QCOMPARE(tree().selectedFilePath(), path(u"report.md"_s));
        QCOMPARE(opened.size(), 0);
    }

    void deleteClosesOnlyWhatIsInside_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("closesEditor");
        QTest::newRow("the open file") << u"report.md"_s << true;
        QTest::newRow("its folder") << u"docs"_s << true;
        QTest::newRow("a folder with the same prefix") << u"rep"_s << false;
    }

    void deleteClosesOnlyWhatIsInside()
    {
        QFETCH(QString, deleted);
        QFETCH(bool, closesEditor);
        open({u"rep/x.txt"_s, u"report.md"_s, u"docs/report.md"_s});
        // For the folder docs the open file lies inside it, while the other two rows have
        // report.md in the root open.
        const QString openFile = deleted == u"docs"_s ? path(u"docs/report.md"_s) : path(u"report.md"_s);
        tree().setSelectedFilePath(openFile);
        tree().copy(openFile);
        QSignalSpy closed(&tree(), &WorkspaceFileTree::closeSelectedFileRequested);
        // This just asks for confirmation; the deletion happens in confirmDelete.
        tree().requestDelete(path(deleted));
        QCOMPARE(tree().deleteConfirmName(), deleted);
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().confirmDelete(); }));
        QVERIFY(!m_fixture->exists(deleted));
        QVERIFY(tree().deleteConfirmPath().isEmpty());
        QCOMPARE(closed.size(), closesEditor ? 1 : 0);
        QCOMPARE(tree().selectedFilePath(), closesEditor ? QString() : openFile);
        // The clipboard follows the same rule as the editor: a path that was deleted, or lay
        // inside a deleted folder, is dropped, and one that merely shares a prefix stays.
        QCOMPARE(tree().clipboardPath(), closesEditor ? QString() : openFile);
    }

    void aFailedDeleteKeepsTheEditorAndTheClipboard()
    {
        // A file of the process table: unlinking it fails, for root too.
        const QString busy = u"/proc/self/status"_s;
        WorkspaceFileTree tree;
        // The path exists on Linux alone. This test uses a tree of its own, as the shared helper
        // would build one over a temporary folder.
        QVERIFY(WorkspaceTreeFixture::relisted(tree, [&] { tree.setRootPath(u"/proc/self"_s); }));
        tree.setSelectedFilePath(busy);
        tree.copy(busy);
        QSignalSpy closed(&tree, &WorkspaceFileTree::closeSelectedFileRequested);
        // performDelete skips the confirmation. The tree lists again although the deletion failed,
        // so the wait ends either way.
        QVERIFY(WorkspaceTreeFixture::relisted(tree, [&] { tree.performDelete(busy); }));
        QVERIFY(QFileInfo::exists(busy));
        QCOMPARE(closed.size(), 0);
        QCOMPARE(tree.selectedFilePath(), busy);
        QCOMPARE(tree.clipboardPath(), busy);
    }

    void aLinkedFolderIsDeletedAsALink()
    {
        open({u"shared/keep.txt"_s, u"inner/"_s});
        QVERIFY(QFile::link(path(u"shared"_s), path(u"inner/linked"_s)));
        // The link has to be removed without being entered; deleting through it would empty the
        // shared folder, which keep.txt below would reveal.
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performDelete(path(u"inner/linked"_s)); }));
        // Asks for the link itself, since an existence check follows the link and would also
        // answer no for one left dangling.
        QVERIFY(!QFileInfo(path(u"inner/linked"_s)).isSymLink());
        QVERIFY(m_fixture->exists(u"shared/keep.txt"_s));
    }

    void newItems_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("created");
        // A file row stands for the folder that holds it, so the new item goes into docs, and the
        // spaces and tab around the typed name are cut off. In the third row the slash creates
        // both levels, a and a/b.
        QTest::newRow("file beside a file row") << u"docs/a.md"_s << false << u"  b.md\t"_s << u"docs/b.md"_s;
        QTest::newRow("file inside a folder row") << u"docs"_s << false << u"c.md"_s << u"docs/c.md"_s;
        QTest::newRow("nested folders") << u"docs"_s << true << u"a/b"_s << u"docs/a/b"_s;
        QTest::newRow("an existing folder counts as made") << u"docs"_s << true << u"old"_s << u"docs/old"_s;
    }

    void newItems()
    {
        QFETCH(QString, row);
        QFETCH(bool, folder);
        QFETCH(QString, typed);
        QFETCH(QString, created);
        open({u"docs/a.md"_s, u"docs/old/"_s});
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] {
            // The caller says whether the row is a folder, which decides between the row itself
            // and its parent as the place for the new item.
            tree().beginNewItem(path(row), QFileInfo(path(row)).isDir(), folder);
        }));
        QCOMPARE(tree().newItemParent(), path(u"docs"_s));
        // The field appears at depth 1, two spaces in, so docs must have been opened to show it.
        QVERIFY(WorkspaceTreeFixture::lines(tree()).contains(u"  +"_s));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performNewItem(typed); }));
        QCOMPARE(QFileInfo(path(created)).isDir(), folder);
        QVERIFY(m_fixture->exists(created));
        QVERIFY(tree().newItemParent().isEmpty());
        QVERIFY(!WorkspaceTreeFixture::lines(tree()).contains(u"  +"_s));
    }

    void aNewFileNeverReplacesOne()
    {
        open({u"notes.txt"_s});
        m_fixture->add(u"notes.txt"_s, "keep me");
        // The operation is called directly to get its error code; the content is compared
        // afterwards because creating a file could empty an existing one without failing.
        QCOMPARE(WorkspaceFileOperations::createItem(m_fixture->root(), u"notes.txt"_s, false).error(),
                 WorkspaceFileError::NameTaken);
        QCOMPARE(m_fixture->read(u"notes.txt"_s), "keep me");
    }

    void namesLeavingTheirFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << u".."_s;
        // Names are tried from inside work, so "../escaped" would land in the fixture's root,
        // where the test can look for it. "a/../../escaped" leads to the same place although it
        // does not begin with dots.
        QTest::newRow("up and over") << u"../escaped"_s;
        QTest::newRow("down and up") << u"a/../../escaped"_s;
        QTest::newRow("through a linked folder") << u"out/escaped"_s;
    }

    void namesLeavingTheirFolderAreRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir outside;
        open({u"work/file.txt"_s});
        // The name "out/escaped" has no dots at all, but work/out is a link to another folder.
        // Checking the text alone would let it pass; the link has to be taken into account.
        QVERIFY(QFile::link(outside.path(), path(u"work/out"_s)));
        const QString work = path(u"work"_s);
        QCOMPARE(WorkspaceFileOperations::createItem(work, name, true).error(), WorkspaceFileError::InvalidName);
        QCOMPARE(WorkspaceFileOperations::createItem(work, name, false).error(), WorkspaceFileError::InvalidName);
        QCOMPARE(WorkspaceFileOperations::rename(path(u"work/file.txt"_s), name).error(),
                 WorkspaceFileError::InvalidName);
        QVERIFY(m_fixture->exists(u"work/file.txt"_s));
        QVERIFY(!m_fixture->exists(u"escaped"_s));
        // Shows that nothing was created behind the link before the refusal.
        QVERIFY(QDir(outside.path()).isEmpty());
    }

    void renames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("opens");
        // Just a real change of name moves the selection and asks once to open the file under its
        // new path. The same name, a blank one and a taken one end the rename with the file left
        // as it was.
        QTest::newRow("new name, trimmed") << u"  b.md "_s << u"b.md"_s << 1;
        QTest::newRow("same name") << u"a.md"_s << u"a.md"_s << 0;
        QTest::newRow("blank") << u"   "_s << u"a.md"_s << 0;
        QTest::newRow("taken") << u"taken.md"_s << u"a.md"_s << 0;
    }

    void renames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, opens);
        open({u"a.md"_s, u"taken.md"_s});
        m_fixture->add(u"taken.md"_s, "other");
        tree().setSelectedFilePath(path(u"a.md"_s));
        QSignalSpy opened(&tree(), &WorkspaceFileTree::openFileRequested);
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().beginRename(path(u"a.md"_s)); }));
        QCOMPARE(tree().renamingText(), u"a.md"_s);
        // The tilde is the fixture's mark for a row in rename mode. After the rename the plain
        // name must be listed again, which shows that the mode has ended.
        QVERIFY(WorkspaceTreeFixture::lines(tree()).contains(u"~a.md"_s));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().performRename(path(u"a.md"_s), typed); }));
        QVERIFY(tree().renamingPath().isEmpty());
        QVERIFY(m_fixture->exists(after));
        // Renaming over an existing file would replace its content, so the taken name is checked
        // in every row.
        QCOMPARE(m_fixture->read(u"taken.md"_s), "other");
        QCOMPARE(tree().selectedFilePath(), path(after));
        QCOMPARE(opened.size(), opens);
        QVERIFY(WorkspaceTreeFixture::lines(tree()).contains(after));
    }

    void foldersRememberTheirOpenSubFoldersAndRevealOpensTheWay()
    {
        open({u"a/b/c/file.md"_s, u"a/other.md"_s});
        // Activating a folder toggles it: a is opened, then b inside it, then a is closed and
        // opened again. The second opening must show b still open, with c below it, without b
        // being activated anew.
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().activate(path(u"a"_s), true); }));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().activate(path(u"a/b"_s), true); }));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().activate(path(u"a"_s), true); }));
        QCOMPARE(WorkspaceTreeFixture::lines(tree()), QStringList{u"a"_s});
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().activate(path(u"a"_s), true); }));
        QCOMPARE(WorkspaceTreeFixture::lines(tree()), QStringList({u"a"_s, u"  b"_s, u"    c"_s, u"  other.md"_s}));

        tree().setSelectedFilePath(path(u"a/b/c/file.md"_s));
        // A search that matches nothing stands in the way of the file, so revealing has to clear
        // it before the row can appear.
        tree().setSearchText(u"zzz"_s);
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().revealSelectedFile(); }));
        QVERIFY(tree().searchText().isEmpty());
        // Polled, because the row may come with a later listing than the one waited for. Six
        // spaces are depth 3, below a, b and c.
        QTRY_VERIFY(WorkspaceTreeFixture::lines(tree()).contains(u"      file.md"_s));
    }

    void revealIgnoresFilesOutsideTheRoot()
    {
        open({u"a/x.md"_s});
        // The text begins with the root's path, yet the file lies in a sibling folder, so a plain
        // prefix comparison would wrongly accept it.
        tree().setSelectedFilePath(m_fixture->root() + u"-sibling/a/x.md"_s);
        tree().setSearchText(u"x"_s);
        // Called without waiting for a listing, since nothing may change: the search text stays
        // and the root remains the sole expanded folder.
        tree().revealSelectedFile();
        QCOMPARE(tree().searchText(), u"x"_s);
        QCOMPARE(tree().expandedFolders(), QSet<QString>{m_fixture->root()});
    }

    void aFolderFoundBySearchOpensInPlace()
    {
        open({u"docs/api/ref.md"_s});
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().setSearchText(u"api"_s); }));
        // Activating a folder among the search results ends the search and opens the folder at its
        // normal place, which means that docs above it has to be opened too.
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().activate(path(u"docs/api"_s), true); }));
        QVERIFY(!tree().isSearchActive());
        QTRY_COMPARE(WorkspaceTreeFixture::lines(tree()), QStringList({u"docs"_s, u"  api"_s, u"    ref.md"_s}));
    }

    void aNewRootEndsEveryEdit()
    {
        open({u"a/x.md"_s});
        QTemporaryDir other;
        // Starts one edit of each kind without finishing any, so that the change of root has
        // something to end.
        tree().copy(path(u"a/x.md"_s));
        tree().requestDelete(path(u"a"_s));
        tree().beginRename(path(u"a"_s));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().beginNewItem(path(u"a"_s), true, false); }));
        QVERIFY(WorkspaceTreeFixture::relisted(tree(), [&] { tree().setRootPath(other.path()); }));
        QVERIFY(tree().clipboardPath().isEmpty());
        QVERIFY(tree().deleteConfirmPath().isEmpty());
        QVERIFY(tree().renamingPath().isEmpty());
        QVERIFY(tree().newItemParent().isEmpty());
        // The setting that opens the root still holds for the new one, while the folders of the
        // old root are forgotten.
        QCOMPARE(tree().expandedFolders(), QSet<QString>{other.path()});
    }

    void onlyTheSelectedRowIsDirty()
    {
        open({u"a.md"_s, u"b.md"_s});
        tree().setSelectedFilePath(path(u"b.md"_s));
        tree().setEditingFileDirty(true);
        const WorkspaceFileTreeModel *rows = tree().rows();
        // The dirty flag is set once for the tree, and the model has to tie it to the row of the
        // open file. Each row is looked up by path, so the check does not depend on the order of
        // the rows.
        QCOMPARE(rows->index(rows->rowOf(path(u"a.md"_s))).data(WorkspaceFileTreeModel::IsDirtyRole).toBool(), false);
        QCOMPARE(rows->index(rows->rowOf(path(u"b.md"_s))).data(WorkspaceFileTreeModel::IsDirtyRole).toBool(), true);
        tree().setEditingFileDirty(false);
        QCOMPARE(rows->index(rows->rowOf(path(u"b.md"_s))).data(WorkspaceFileTreeModel::IsDirtyRole).toBool(), false);
    }
};

// Runs with a plain core application: enough for the event loop that the listings wait on, but
// without windows or widgets.
QTEST_GUILESS_MAIN(tst_WorkspaceFileEditing)
#include "tst_WorkspaceFileEditing.moc"
