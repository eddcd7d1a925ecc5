/*
 * Drives the panel and editor view models against real files in a temporary folder and a recording
 * host in place of the application. A typical test writes bytes, loads a panel and waits for it,
 * acts on the panel, then checks its state, the host's records and the bytes on disk. Loading
 * completes through the event loop, so content must not be checked before the wait. Delayed
 * actions run only when a test triggers them, which makes the timing of messages repeatable.
 */
#include "Features/FileEditor/Models/TextFileLoad.h"
#include "Features/FileEditor/ViewModels/FileEditorClosing.h"
#include "Features/FileEditor/ViewModels/FileEditorDisplay.h"
#include "Features/FileEditor/ViewModels/FileEditorPanelViewModel.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Localization/I18n.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using ContentView = FileEditorPanelViewModel::ContentView;
using ViewMode = FileEditorPanelViewModel::ViewMode;
using PreviewKind = FileEditorPanelViewModel::PreviewKind;

namespace {

// What the panel asked of its host; timers wait until the test runs them.
struct FakeHost
{
    int closes = 0;
    QList<bool> dirtyChanges;
    QStringList copied;
    QStringList revealed;
    QList<QUrl> opened;
    // Entries stay in the list after they run, so an index is the position in request order and
    // remains valid for the whole test.
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;

    // The callbacks capture this FakeHost by address, so it must stay in place and outlive the use
    // of any panel holding them.
    FileEditorPanelOperations operations()
    {
        FileEditorPanelOperations ops;
        ops.close = [this] { ++closes; };
        ops.dirtyChanged = [this](bool dirty) { dirtyChanges.append(dirty); };
        ops.copyText = [this](const QString &text) { copied.append(text); };
        ops.revealInFileManager = [this](const QString &path) { revealed.append(path); };
        ops.openUrl = [this](const QUrl &url) { opened.append(url); };
        ops.after = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            timers.append({delay, std::move(action)});
        };
        return ops;
    }

    void runTimer(qsizetype index) { timers.at(index).second(); }
};

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The marker text keeps a failed open distinct from an empty file, which would also read as no
    // bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Parent folders are created first. A failing QVERIFY here marks the test as failed but returns
// only from this helper, so the calling test carries on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_FileEditorPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so files and
    // recorded calls never carry over.
    void init();
    void textFileOpensAsPreviewAndTracksDirtiness();
    void savingUnchangedTextKeepsTheBytes_data();
    void savingUnchangedTextKeepsTheBytes();
    void textThatNeverLoadedIsNeitherEditedNorSaved_data();
    void textThatNeverLoadedIsNeitherEditedNorSaved();
    void failedSaveKeepsThePanelTheEditsAndTheError();
    void confirmationsClearAfterTwoSecondsUnlessReplaced();
    void findOpensTheEditorOverLoadedRenderedText_data();
    void findOpensTheEditorOverLoadedRenderedText();
    void largeFilesShowTheirSizeInsteadOfText();
    void jsonOpensPrettyUnlessThatChangesItsData();
    void fontSizeStaysWithinBounds();
    void closingAsksOnlyWhenDirty();
    void previewKinds_data();
    void previewKinds();
    void editorOpensEachFileInAFreshPanel();
    void previewLinksLeaveOnlyInTheirSafeForm();

private:
    std::unique_ptr<FileEditorPanelViewModel> openLoaded(const QString &path);

    std::unique_ptr<QTemporaryDir> m_folder;
    FakeHost m_host;
};

void tst_FileEditorPanel::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder from
    // disk.
    m_folder = std::make_unique<QTemporaryDir>();
    // Assigning into the member resets the records but keeps its address, which the callbacks rely
    // on.
    m_host = FakeHost();
}

// Processes events until loading ends or five seconds pass. On a timeout it only warns and still
// returns the panel, leaving the caller's checks to fail.
std::unique_ptr<FileEditorPanelViewModel> tst_FileEditorPanel::openLoaded(const QString &path)
{
    auto panel = std::make_unique<FileEditorPanelViewModel>(path, m_host.operations());
    panel->load();
    if (!QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000))
        qWarning("the file did not load");
    return panel;
}

void tst_FileEditorPanel::textFileOpensAsPreviewAndTracksDirtiness()
{
    const QString path = m_folder->filePath(u"script.py"_s);
    writeBytes(path, "print(1)\n");
    auto panel = openLoaded(path);
    QCOMPARE(panel->contentView(), ContentView::ReadOnlyCode);
    QCOMPARE(panel->content(), u"print(1)\n"_s);
    QVERIFY(!panel->isDirty());
    QVERIFY(m_host.dirtyChanges.isEmpty());
    // Eight visible characters and the newline make 9 bytes.
    QCOMPARE(panel->sizeText(), u"9 B"_s);

    panel->toggleMode();
    QCOMPARE(panel->contentView(), ContentView::Editor);
    panel->setContent(u"print(2)\n"_s);
    QVERIFY(panel->isDirty());
    // Typing the original text back makes the panel clean again, so dirtiness is a comparison with
    // the loaded text, not a record that an edit took place.
    panel->setContent(u"print(1)\n"_s);
    QVERIFY(!panel->isDirty());
    // The host hears only about changes of state: one call on becoming dirty, one on becoming
    // clean, and none for loading.
    QCOMPARE(m_host.dirtyChanges, (QList<bool>{true, false}));
}

// Each row holds the stored bytes and the bytes expected once a line is appended, so the added
// line end must match the file's own style.
void tst_FileEditorPanel::savingUnchangedTextKeepsTheBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("afterAddingALine");
    QTest::newRow("CRLF") << u"notes.txt"_s << QByteArray("one\r\ntwo\r\n") << QByteArray("one\r\ntwo\r\nadded");
    QTest::newRow("lone CR") << u"old.txt"_s << QByteArray("one\rtwo") << QByteArray("one\rtwo\radded");
    QTest::newRow("byte order mark") << u"bom.md"_s << QByteArray("\xEF\xBB\xBF# Title\n") << QByteArray("\xEF\xBB\xBF# Title\nadded");
    // The literal is split because "b" is a hex digit and would otherwise be absorbed into the
    // \xA0 escape. C2 A0 is the UTF-8 form of U+00A0 and must not become an ordinary space.
    QTest::newRow("no-break space") << u"nbsp.txt"_s << QByteArray("a\xC2\xA0" "b") << QByteArray("a\xC2\xA0" "b\nadded");
}

void tst_FileEditorPanel::savingUnchangedTextKeepsTheBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, afterAddingALine);
    const QString path = m_folder->filePath(name);
    writeBytes(path, bytes);
    auto panel = openLoaded(path);
    QVERIFY(panel->isTextLoaded());
    // Saving without an edit still succeeds and must reproduce the file byte for byte.
    QVERIFY(panel->save());
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(panel->saveMessage(), u"Saved"_s);

    const QString text = panel->content();
    // The panel's text uses "\n" whatever the file holds. A break is added only if the text lacks
    // a final one: "one\ntwo" needs it, "one\ntwo\n" does not.
    panel->setContent(text.endsWith(u'\n') ? text + u"added"_s : text + u"\nadded"_s);
    QVERIFY(panel->save());
    QCOMPARE(readBytes(path), afterAddingALine);
    // A successful save makes the saved text the new reference for dirtiness.
    QVERIFY(!panel->isDirty());
}

void tst_FileEditorPanel::textThatNeverLoadedIsNeitherEditedNorSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::newRow("not UTF-8") << u"latin1.txt"_s << false;
    // A directory with a text file's name passes the check by extension, then fails when it is
    // opened for reading.
    QTest::newRow("unreadable") << u"folder.md"_s << true;
    QTest::newRow("htm is never read") << u"page.htm"_s << false;
}

void tst_FileEditorPanel::textThatNeverLoadedIsNeitherEditedNorSaved()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    const QString path = m_folder->filePath(name);
    // 0xE9 followed by a space is not valid UTF-8, so decoding fails. The bytes are compared again
    // at the end to show that nothing overwrote them.
    const QByteArray stored("caf\xE9 <b>kept</b>");
    if (isFolder)
        QVERIFY(QDir().mkpath(path));
    else
        writeBytes(path, stored);
    auto panel = openLoaded(path);
    QVERIFY(!panel->isTextLoaded());
    QVERIFY(!panel->offersModeToggle());

    panel->toggleMode();
    panel->find();
    QCOMPARE(panel->viewMode(), ViewMode::Preview);
    // The find request is still counted, although the panel stays in preview because there is no
    // text to edit.
    QCOMPARE(panel->display()->findRequestToken(), 1);
    panel->setContent(u"typed over"_s);
    QCOMPARE(panel->content(), QString());
    QVERIFY(!panel->save());
    // A refused save leaves the message empty, unlike a write that was attempted and failed, which
    // reports "Error".
    QCOMPARE(panel->saveMessage(), QString());
    if (!isFolder)
        QCOMPARE(readBytes(path), stored);
}

void tst_FileEditorPanel::failedSaveKeepsThePanelTheEditsAndTheError()
{
    const QString folder = m_folder->filePath(u"gone"_s);
    const QString path = folder + u"/draft.txt"_s;
    writeBytes(path, "draft");
    auto panel = openLoaded(path);
    panel->toggleMode();
    panel->setContent(u"edited"_s);
    // Removing the folder after loading makes the coming write fail while the edits exist only in
    // the panel.
    QVERIFY(QDir(folder).removeRecursively());

    panel->closing()->requestClose();
    QVERIFY(panel->closing()->showDiscardConfirm());
    QCOMPARE(m_host.closes, 0);
    // Closing depends on the result of the save. The question goes away either way, but after a
    // failure the host is not asked to close and the edits stay dirty.
    panel->closing()->saveAndClose();
    QCOMPARE(m_host.closes, 0);
    QVERIFY(!panel->closing()->showDiscardConfirm());
    QCOMPARE(panel->saveMessage(), u"Error"_s);
    QVERIFY(panel->isDirty());
    QCOMPARE(panel->content(), u"edited"_s);
    // "Error" stays: no clearing was scheduled for it.
    QVERIFY(m_host.timers.isEmpty());

    // With the folder back, the same panel can retry: the kept edits are written and the host gets
    // its first close request.
    QVERIFY(QDir().mkpath(folder));
    panel->closing()->requestClose();
    panel->closing()->saveAndClose();
    QCOMPARE(m_host.closes, 1);
    QCOMPARE(readBytes(path), QByteArray("edited"));
}

void tst_FileEditorPanel::confirmationsClearAfterTwoSecondsUnlessReplaced()
{
    const QString path = m_folder->filePath(u"log.txt"_s);
    writeBytes(path, "line");
    auto panel = openLoaded(path);
    // The expected text comes from the translation lookup, so the check does not depend on the
    // wording of that message.
    const QString pathCopied = I18n::t(u"workspace.files.pathCopied"_s);

    panel->copyPath();
    panel->copyPath();
    QCOMPARE(m_host.copied, (QStringList{path, path}));
    QCOMPARE(panel->saveMessage(), pathCopied);
    // Every confirmation schedules its own check, even when the text is the same. The indices used
    // below are 0 and 1 for the path copies, 2 for the contents, 3 for the save and 4 for the last
    // copy.
    QCOMPARE(m_host.timers.size(), 2);
    QCOMPARE(m_host.timers.constFirst().first, std::chrono::milliseconds(2000));
    // The first copy's check finds its own text and clears the second confirmation early.
    m_host.runTimer(0);
    QCOMPARE(panel->saveMessage(), QString());

    panel->copyContents();
    QCOMPARE(m_host.copied.constLast(), u"line"_s);
    QVERIFY(panel->save());
    QCOMPARE(panel->saveMessage(), u"Saved"_s);
    // The check for the copied contents finds "Saved" instead of its own message and leaves it
    // alone. Only timer 3, scheduled by the save, clears it.
    m_host.runTimer(2);
    QCOMPARE(panel->saveMessage(), u"Saved"_s);
    m_host.runTimer(3);
    QCOMPARE(panel->saveMessage(), QString());

    // A check that comes after the panel is gone does nothing.
    panel->copyPath();
    panel.reset();
    // The host still holds this callback after the panel's destruction, so the callback has to
    // notice that and must not touch the panel.
    m_host.runTimer(4);
}

// Find switches to the editor only where loaded text is shown rendered. Plain text stays in its
// read-only view, and "htm" and images stay in preview because they have no loaded text.
void tst_FileEditorPanel::findOpensTheEditorOverLoadedRenderedText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ContentView>("preview");
    QTest::addColumn<ContentView>("afterFind");
    QTest::newRow("md") << u"readme.md"_s << ContentView::MarkdownPreview << ContentView::Editor;
    QTest::newRow("html") << u"index.html"_s << ContentView::HtmlPreview << ContentView::Editor;
    QTest::newRow("htm") << u"index.htm"_s << ContentView::HtmlPreview << ContentView::HtmlPreview;
    QTest::newRow("text") << u"notes.txt"_s << ContentView::ReadOnlyCode << ContentView::ReadOnlyCode;
    QTest::newRow("image") << u"chart.png"_s << ContentView::FilePreview << ContentView::FilePreview;
}

void tst_FileEditorPanel::findOpensTheEditorOverLoadedRenderedText()
{
    QFETCH(QString, name);
    QFETCH(ContentView, preview);
    QFETCH(ContentView, afterFind);
    const QString path = m_folder->filePath(name);
    // All rows share the same bytes, the image included, so the view is chosen by file name and
    // not by content.
    writeBytes(path, "<p>text</p>");
    auto panel = openLoaded(path);
    QCOMPARE(panel->contentView(), preview);
    QSignalSpy requests(panel->display(), &FileEditorDisplay::findRequestTokenChanged);
    panel->find();
    QCOMPARE(panel->contentView(), afterFind);
    // One find gives exactly one change signal, even when the mode switches along with it.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(panel->display()->findRequestToken(), 1);
}

void tst_FileEditorPanel::largeFilesShowTheirSizeInsteadOfText()
{
    const QString path = m_folder->filePath(u"huge.log"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(TextFileLoad::maxTextBytes + 1));
    file.close();
    auto panel = openLoaded(path);
    QVERIFY(panel->isTooLarge());
    QCOMPARE(panel->contentView(), ContentView::FilePreview);
    // The label has one decimal, so the single byte above the limit does not show.
    QCOMPARE(panel->sizeText(), u"16.0 MB"_s);
    // No text was loaded, so saving must be refused; otherwise the large file would be replaced by
    // empty content.
    QVERIFY(!panel->save());
    QCOMPARE(QFileInfo(path).size(), TextFileLoad::maxTextBytes + 1);
}

void tst_FileEditorPanel::jsonOpensPrettyUnlessThatChangesItsData()
{
    const QString pretty = m_folder->filePath(u"config.json"_s);
    writeBytes(pretty, "{\"b\":1,\"a\":2}");
    auto formatted = openLoaded(pretty);
    QCOMPARE(formatted->content(), u"{\n    \"a\": 2,\n    \"b\": 1\n}\n"_s);
    // The formatted text is itself the reference for dirtiness, so opening the file does not count
    // as an edit even though the text differs from the disk.
    QVERIFY(!formatted->isDirty());

    // The integer beyond 2^53 and the repeated key each rule out formatting. The text is shown as
    // stored, with CRLF as "\n", and saving restores the CRLF.
    const QByteArray stored("{\"id\": 9007199254740993, \"id\": 1}\r\n");
    const QString exact = m_folder->filePath(u"ids.json"_s);
    writeBytes(exact, stored);
    auto asStored = openLoaded(exact);
    QCOMPARE(asStored->content(), u"{\"id\": 9007199254740993, \"id\": 1}\n"_s);
    QVERIFY(asStored->save());
    QCOMPARE(readBytes(exact), stored);
}

void tst_FileEditorPanel::fontSizeStaysWithinBounds()
{
    // Display settings work without load(), so the file need not exist.
    FileEditorPanelViewModel panel(m_folder->filePath(u"a.txt"_s), m_host.operations());
    QCOMPARE(panel.display()->fontSize(), 13);
    // Both loops run past the bound, so the checks prove that the size stops there instead of
    // moving on.
    for (int i = 0; i < 10; ++i)
        panel.display()->decreaseFont();
    QCOMPARE(panel.display()->fontSize(), FileEditorDisplay::minFontSize);
    for (int i = 0; i < 30; ++i)
        panel.display()->increaseFont();
    QCOMPARE(panel.display()->fontSize(), FileEditorDisplay::maxFontSize);
    QVERIFY(panel.display()->wordWrap());
    panel.display()->toggleWordWrap();
    QVERIFY(!panel.display()->wordWrap());
}

void tst_FileEditorPanel::closingAsksOnlyWhenDirty()
{
    const QString path = m_folder->filePath(u"a.txt"_s);
    writeBytes(path, "a");
    auto panel = openLoaded(path);
    panel->closing()->requestClose();
    // The fake host only counts the request, so the panel stays usable for the dirty cases that
    // follow.
    QCOMPARE(m_host.closes, 1);

    panel->toggleMode();
    panel->setContent(u"b"_s);
    panel->closing()->requestClose();
    QVERIFY(panel->closing()->showDiscardConfirm());
    // Cancelling drops only the question: the edits remain and the host is not called.
    panel->closing()->cancelClose();
    QVERIFY(!panel->closing()->showDiscardConfirm());
    QVERIFY(panel->isDirty());
    QCOMPARE(m_host.closes, 1);

    panel->closing()->requestClose();
    panel->closing()->discardAndClose();
    QCOMPARE(m_host.closes, 2);
    // Discarding closes without writing, so the file keeps its original content.
    QCOMPARE(readBytes(path), QByteArray("a"));
}

void tst_FileEditorPanel::previewKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PreviewKind>("kind");
    QTest::newRow("png") << u"a.PNG"_s << PreviewKind::Image;
    QTest::newRow("webp") << u"a.webp"_s << PreviewKind::Image;
    // HEIC belongs to the image category but gets the info view, so the category alone does not
    // decide the preview kind.
    QTest::newRow("heic") << u"a.heic"_s << PreviewKind::Info;
    QTest::newRow("mp3") << u"a.mp3"_s << PreviewKind::Audio;
    QTest::newRow("mov") << u"a.mov"_s << PreviewKind::Video;
    QTest::newRow("pdf") << u"a.pdf"_s << PreviewKind::Pdf;
    QTest::newRow("zip") << u"a.zip"_s << PreviewKind::Info;
}

void tst_FileEditorPanel::previewKinds()
{
    QFETCH(QString, name);
    QFETCH(PreviewKind, kind);
    // The kind follows from the name with case ignored, as "a.PNG" shows. Nothing is loaded or
    // written for these rows.
    const FileEditorPanelViewModel panel(m_folder->filePath(name), m_host.operations());
    QCOMPARE(panel.previewKind(), kind);
}

void tst_FileEditorPanel::editorOpensEachFileInAFreshPanel()
{
    const QString first = m_folder->filePath(u"one.txt"_s);
    const QString second = m_folder->filePath(u"two.txt"_s);
    writeBytes(first, "one");
    writeBytes(second, "two");
    FileEditorViewModel editor(nullptr, m_host.operations());
    editor.openFile(first);
    // QPointer turns null when its object is destroyed, which lets the test see the end of a panel
    // that the editor owns.
    QPointer<FileEditorPanelViewModel> panel = editor.panel();
    QTRY_VERIFY(!panel->isLoading());
    panel->toggleMode();
    panel->display()->increaseFont();
    panel->setContent(u"edited"_s);
    QVERIFY(editor.isDirty());

    editor.openFile(second);
    QVERIFY(editor.panel() != panel);
    // The editor reports the state of its current panel, so unsaved edits in the replaced panel no
    // longer count. The font size also starts again at 13.
    QVERIFY(!editor.isDirty());
    QCOMPARE(editor.panel()->display()->fontSize(), 13);
    QTRY_COMPARE(editor.panel()->content(), u"two"_s);
    // The old panel may outlive the switch for a while, so its destruction is awaited with events
    // running instead of being checked at once.
    QTRY_VERIFY(!panel);

    // The panel is clean, so the request closes it without a question and the editor has no panel
    // straight afterwards.
    editor.panel()->closing()->requestClose();
    QVERIFY(!editor.panel());
}

// A link clicked in a rendered preview reaches the desktop only as a web
// page or a mail link rebuilt without fields such as an attachment.
void tst_FileEditorPanel::previewLinksLeaveOnlyInTheirSafeForm()
{
    FileEditorPanelViewModel panel(m_folder->filePath(u"notes.md"_s), m_host.operations());
    // The mail link is opened with its attach field dropped and its subject kept.
    panel.openLink(QUrl(u"mailto:a@b.c?attach=/etc/passwd&subject=x"_s));
    panel.openLink(QUrl(u"file:///etc/passwd"_s));
    // A mail link with two addresses is not opened at all, nor is the file: link before it.
    panel.openLink(QUrl(u"mailto:a@b.c,x@y.z"_s));
    panel.openLink(QUrl(u"https://example.com/a"_s));
    // Comparing the whole list proves both the order of the opened links and that the other two
    // never reached the host.
    QCOMPARE(m_host.opened, (QList<QUrl>{QUrl(u"mailto:a@b.c?subject=x"_s), QUrl(u"https://example.com/a"_s)}));
}

// The view models run on a QCoreApplication alone, whose event loop serves the waits above.
QTEST_GUILESS_MAIN(tst_FileEditorPanel)
#include "tst_FileEditorPanel.moc"
