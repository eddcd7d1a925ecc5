/*
 * Runs the file editor's views in real Qt Quick windows and checks what comes out: pictures in a
 * web page, colours in a text layout, a dialog, a page background. A test writes its files into a
 * temporary folder, passes a path or view model to a small QML snippet through show(), then finds
 * items by object name and polls them, because loading, colouring and page scripts finish on the
 * event loop. URL schemes and web profiles are prepared in main() before the application object
 * exists. A failed check inside show() ends only show(), so its callers ask currentTestFailed()
 * before they touch the window.
 */
#include "DesignSystem/AppAppearance/AppAppearance.h"
#include "Features/FileEditor/Preview/HtmlPreviewContext.h"
#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"
#include "Features/FileEditor/ViewModels/FileEditorPanelOperations.h"
#include "Features/FileEditor/ViewModels/FileEditorClosing.h"
#include "Features/FileEditor/ViewModels/FileEditorDisplay.h"
#include "Features/FileEditor/ViewModels/FileEditorPanelViewModel.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Markdown/MarkdownWebContext.h"
#include "Platform/WebProfiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QQuickTextDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Makes the parent folders first, since QFile creates a file but not its directory. The local
// QFile closes, and so flushes, when the function ends; read the file only after that.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The width of 24 is what the preview test reads back as naturalWidth, so the two numbers change
// together. QImage picks the file format from the path's suffix.
void writePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path));
}

// Depth-first search over childItems(), the visual tree, so an item is found even when its QObject
// parent lies elsewhere. The root is tested before its children and the first match wins. A null
// root gives null, so rootObject() can be passed in unchecked.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as test cases. The two helpers are declared outside that section
// so that they are not run as tests.
class tst_FileEditorViews : public QObject
{
    Q_OBJECT

private slots:
    void htmlPreviewReadsOnlyItsOwnFolder();
    void htmlPreviewFileAskedForAfterItsContextIsGoneIsNotFound();
    void codeEditorColoursItsTextAndClosesCleanly();
    void closingUnsavedEditsAsksFirst();
    void markdownPreviewFollowsTheAppearance();

private:
    static void show(QQuickView &window, const QString &qml, const QVariantMap &properties);
    QVariant runScript(QQuickView &window, QObject *webView, const QString &script);
};

void tst_FileEditorViews::show(QQuickView &window, const QString &qml, const QVariantMap &properties)
{
    window.engine()->addImportPath(u"qrc:/qt/qml"_s);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(640, 420);
    // Must come before setSource(), which creates the root object: a required property without an
    // initial value makes that creation fail.
    window.setInitialProperties(properties);
    // The snippet travels inside the URL itself, percent-encoded so that characters such as '#',
    // '%' and line breaks are not read as URL syntax. No QML file has to be written.
    window.setSource(QUrl(u"data:text/plain,"_s + QString::fromUtf8(QUrl::toPercentEncoding(qml))));
    QVERIFY2(window.status() == QQuickView::Ready,
             qPrintable(window.errors().isEmpty() ? QString() : window.errors().constFirst().toString()));
    window.show();
}

// Turns the asynchronous runJavaScript into a blocking call. The callback is a JavaScript function
// that stores the page's result in a shared object, and the wait spins the event loop until that
// object says done. An invalid QVariant comes back when the method can't be invoked or no answer
// arrives within ten seconds.
QVariant tst_FileEditorViews::runScript(QQuickView &window, QObject *webView, const QString &script)
{
    QJSEngine *engine = window.engine();
    QJSValue box = engine->newObject();
    box.setProperty(u"done"_s, false);
    // The outer function exists only to bind box into the inner one, so the callback and this C++
    // function look at the same object. The result is written before the done flag that ends the
    // wait.
    const QJSValue callback = engine->evaluate(u"(function(box) { return function(result) { box.result = result; box.done = true } })"_s)
                                  .call({box});
    if (!QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback)))
        return {};
    if (!QTest::qWaitFor([&] { return box.property(u"done"_s).toBool(); }, 10000))
        return {};
    return box.property(u"result"_s).toVariant();
}

// The page's own picture loads; one above its folder and one on a server do not.
void tst_FileEditorViews::htmlPreviewReadsOnlyItsOwnFolder()
{
    QTemporaryDir folder;
    QTcpServer server;
    // Without a port argument the system picks a free one; serverPort() then goes into the page's
    // remote picture address.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QSignalSpy connections(&server, &QTcpServer::newConnection);
    writePicture(folder.filePath(u"site/img/inside.png"_s));
    writePicture(folder.filePath(u"outside.png"_s));
    const QString page = folder.filePath(u"site/index.html"_s);
    writeBytes(page, QStringLiteral("<!DOCTYPE html><html><body>"
                                    "<img id='inside' src='img/inside.png'>"
                                    "<img id='outside' src='../outside.png'>"
                                    "<img id='absolute' src='file://%1'>"
                                    "<img id='remote' src='http://127.0.0.1:%2/remote.png'>"
                                    "</body></html>")
                         .arg(folder.filePath(u"outside.png"_s))
                         .arg(server.serverPort())
                         .toUtf8());

    QQuickView window;
    show(window, uR"(
import QtQuick
import Zorvath.Features.FileEditor
HTMLPreviewView {
    required property string path
    filePath: path
})"_s, {{u"path"_s, page}});
    if (QTest::currentTestFailed())
        return;
    QQuickItem *webView = findNamed(window.rootObject(), u"htmlPreviewWebView"_s);
    QVERIFY(webView);
    // Reads a picture's state as one number: -1 while it is absent or still loading, 0 once it has
    // failed, and its natural width once it is in. Polling for 0 therefore waits for a real
    // refusal and doesn't pass early.
    const auto widthOf = [&](const char *id) {
        return runScript(window, webView, u"(function() { const i = document.getElementById('%1'); return i && i.complete ? i.naturalWidth : -1 })()"_s
                                              .arg(QLatin1String(id)))
            .toInt();
    };
    // The longer limit covers the first page load of the process. With this picture in, a width of
    // 0 for the others can't be blamed on a page that never appeared.
    QTRY_COMPARE_WITH_TIMEOUT(widthOf("inside"), 24, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(widthOf("outside"), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(widthOf("absolute"), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(widthOf("remote"), 0, 10000);
    // The server accepts connections but never replies, so the refusal has to happen before the
    // network: not even a connection may be opened.
    QCOMPARE(connections.size(), 0);
}

// The web engine can still ask for a file while a profile is torn down,
// after the context that served it freed its handler.
void tst_FileEditorViews::htmlPreviewFileAskedForAfterItsContextIsGoneIsNotFound()
{
    QTemporaryDir folder;
    const QString page = folder.filePath(u"index.html"_s);
    writeBytes(page, "<!DOCTYPE html><p>gone</p>");
    auto *context = new HtmlPreviewContext;
    context->setFilePath(page);
    // The address is read while the context still exists; the load further down uses it after the
    // context is deleted.
    const QUrl url = context->pageUrl();
    // Takes the profile over from the context. Clearing its parent keeps a parent's destructor
    // from deleting it too. Being declared before the window, it is also destroyed after it, so
    // the view never outlives its profile.
    std::unique_ptr<QObject> profile(context->profile());
    QVERIFY(profile);
    profile->setParent(nullptr);
    delete context;

    QQuickView window;
    // finalStatus stays -1 until a load ends in some way, whatever the way. failedStatus
    // republishes the enum value as a property, so that C++ can compare against it by name.
    show(window, uR"(
import QtQuick
import QtWebEngine
WebEngineView {
    readonly property int failedStatus: WebEngineView.LoadFailedStatus
    property int finalStatus: -1
    onLoadingChanged: (info) => { if (info.status !== WebEngineView.LoadStartedStatus) finalStatus = info.status }
})"_s, {});
    if (QTest::currentTestFailed())
        return;
    QObject *view = window.rootObject();
    // The profile goes in before the URL, because setting the URL starts the load and that load
    // has to run through the orphaned profile.
    view->setProperty("profile", QVariant::fromValue(profile.get()));
    view->setProperty("url", url);
    QTRY_VERIFY_WITH_TIMEOUT(view->property("finalStatus").toInt() != -1, 30000);
    QCOMPARE(view->property("finalStatus").toInt(), view->property("failedStatus").toInt());
}

namespace {

// The text area exposes a QQuickTextDocument wrapper; this unwraps it and gives null at either
// missing step, so a failed findNamed() ends in one check at the caller.
QTextDocument *textDocumentOf(QQuickItem *textArea)
{
    auto *document = textArea ? textArea->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return document ? document->textDocument() : nullptr;
}

} // namespace

// The editor shows unsaved edits made before it opened; colours arrive after
// the text, follow an edit, and the editor can go away with its document
// still coloured.
void tst_FileEditorViews::codeEditorColoursItsTextAndClosesCleanly()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"main.py"_s);
    writeBytes(path, "x = 1\n# done\n");
    FileEditorPanelViewModel panel(path, {});
    panel.load();
    QTRY_VERIFY(!panel.isLoading());
    panel.toggleMode();
    panel.setContent(panel.content() + u"z = 3\n"_s);

    // Held by pointer so that the last step can destroy the window while the panel is still alive.
    auto window = std::make_unique<QQuickView>();
    MarkdownWebContext webContext;
    show(*window, uR"(
import QtQuick
import Zorvath.Features.FileEditor
FileEditorPanel {}
)"_s, {{u"panel"_s, QVariant::fromValue(&panel)}, {u"webContext"_s, QVariant::fromValue(&webContext)}});
    if (QTest::currentTestFailed())
        return;
    QQuickItem *textArea = findNamed(window->rootObject(), u"codeEditorTextView"_s);
    QTextDocument *document = textDocumentOf(textArea);
    QVERIFY(document);
    // Blocks count from 0, so block 1 is "# done". The colours are read from the block's layout,
    // where a syntax highlighter puts them, and not from the document's own character formats.
    const auto commentColoured = [document] { return !document->findBlockByNumber(1).layout()->formats().isEmpty(); };
    QTRY_VERIFY(commentColoured());
    // Unsaved edits made before the editor showed are what it shows.
    QCOMPARE(panel.content(), u"x = 1\n# done\nz = 3\n"_s);

    // A new first line moves "# done" from block 1 to block 2. The panel's text must follow at
    // once, while the colours may take a few turns of the event loop.
    QVERIFY(QMetaObject::invokeMethod(textArea, "insert", Q_ARG(int, 0), Q_ARG(QString, u"y = 2\n"_s)));
    QCOMPARE(panel.content(), u"y = 2\nx = 1\n# done\nz = 3\n"_s);
    QTRY_VERIFY(!document->findBlockByNumber(2).layout()->formats().isEmpty());
    window.reset();
}

// The question about unsaved edits is made when the panel first asks it;
// Cancel keeps the file open, a later close asks again in the same dialog,
// and Discard closes.
void tst_FileEditorViews::closingUnsavedEditsAsksFirst()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"notes.md"_s);
    writeBytes(path, "# Notes\n");
    int closes = 0;
    FileEditorPanelOperations operations;
    // Counts the closes that get through, so the test can tell a question from an actual close.
    operations.close = [&closes] { ++closes; };
    FileEditorPanelViewModel panel(path, operations);
    panel.load();
    QTRY_VERIFY(!panel.isLoading());
    panel.toggleMode();
    panel.setContent(panel.content() + u"more\n"_s);

    QQuickView window;
    MarkdownWebContext webContext;
    show(window, uR"(
import QtQuick
import Zorvath.Features.FileEditor
FileEditorPanel {}
)"_s, {{u"panel"_s, QVariant::fromValue(&panel)}, {u"webContext"_s, QVariant::fromValue(&webContext)}});
    if (QTest::currentTestFailed())
        return;
    QObject *root = window.rootObject();
    // No dialog may exist yet; this is what shows that it is created on demand.
    QVERIFY(!root->findChild<QObject *>(u"unsavedChangesDialog"_s));

    panel.closing()->requestClose();
    QObject *dialog = root->findChild<QObject *>(u"unsavedChangesDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Emits the button's clicked signal directly, which needs no mouse position. A missing button
    // gives a null object, for which invokeMethod returns false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(dialog->findChild<QObject *>(u"unsavedCancel"_s), "clicked"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(!panel.closing()->showDiscardConfirm());
    QCOMPARE(closes, 0);

    panel.closing()->requestClose();
    // The same pointer as before proves that the dialog was reused and not built a second time.
    QCOMPARE(root->findChild<QObject *>(u"unsavedChangesDialog"_s), dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(QMetaObject::invokeMethod(dialog->findChild<QObject *>(u"unsavedDiscard"_s), "clicked"));
    QCOMPARE(closes, 1);
    QVERIFY(!panel.closing()->showDiscardConfirm());
}

// A change of appearance loads the page again in the other palette, and the
// view says which page it shows until the new one is in.
void tst_FileEditorViews::markdownPreviewFollowsTheAppearance()
{
    AppAppearance *appearance = AppAppearance::shared();
    // The appearance object is shared by the whole process, so the test fixes its starting value
    // and sets it back to light at the end.
    appearance->setAppearance(u"light"_s);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"notes.md"_s);
    writeBytes(path, "# Notes\n\nPack the charger.\n");
    MarkdownWebContext webContext;
    FileEditorPanelOperations operations;
    // Captures webContext by reference, which is why webContext is declared before the operations
    // and the panel that hold this function.
    operations.publishPage = [&webContext](const QString &html) { return webContext.publishPage(html); };
    FileEditorPanelViewModel panel(path, operations);
    panel.load();
    QTRY_VERIFY(!panel.isLoading());

    QQuickView window;
    show(window, uR"(
import QtQuick
import Zorvath.Features.FileEditor
FileEditorPanel {}
)"_s, {{u"panel"_s, QVariant::fromValue(&panel)}, {u"webContext"_s, QVariant::fromValue(&webContext)}});
    if (QTest::currentTestFailed())
        return;
    QQuickItem *webView = findNamed(window.rootObject(), u"markdownPreviewWebView"_s);
    QVERIFY(webView);
    // Both halves are needed: loading alone is false just before a new load starts, and the URLs
    // alone say nothing about whether the page has finished.
    const auto showsItsPage = [webView] {
        return !webView->property("loading").toBool()
               && webView->property("shownUrl").toUrl() == webView->property("pageUrl").toUrl();
    };
    const auto background = [&] {
        return runScript(window, webView, u"getComputedStyle(document.body).backgroundColor"_s).toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsItsPage(), 10000);
    QCOMPARE(background(), u"rgb(255, 255, 255)"_s);

    const QUrl lightPage = webView->property("pageUrl").toUrl();
    appearance->setAppearance(u"dark"_s);
    // Checked without waiting: the change of appearance gives the view a new page address
    // immediately, so showsItsPage() turns false before the dark page has loaded.
    QVERIFY(webView->property("pageUrl").toUrl() != lightPage);
    QVERIFY(!showsItsPage());
    QTRY_VERIFY_WITH_TIMEOUT(showsItsPage(), 10000);
    QCOMPARE(background(), u"rgb(30, 30, 30)"_s);
    QVERIFY(runScript(window, webView, u"document.body.innerText"_s).toString().contains(u"Pack the charger."_s));
    appearance->setAppearance(u"light"_s);
}

// Written by hand because QTEST_MAIN would create the application first, and Qt WebEngine requires
// custom URL schemes to be registered before that.
int main(int argc, char *argv[])
{
    MarkdownPageScheme::registerScheme();
    HtmlPreviewScheme::registerScheme();
    WebProfiles::prepareProcess();
    QGuiApplication application(argc, argv);
    tst_FileEditorViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FileEditorViews.moc"
