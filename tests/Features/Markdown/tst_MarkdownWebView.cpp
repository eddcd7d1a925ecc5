/*
 * Renders Markdown in a real web view inside small QML scenes and inspects the result by running
 * scripts in the loaded page. A typical test loads its scene, stops if that failed, waits for the
 * view to become ready and then counts typeset elements or reads properties. The scenes share a
 * pattern: a MarkdownWebContext is handed to the view or message that needs it. The last test
 * works on the context directly, using its profile after the context is gone. The program needs
 * its own main, because the page scheme has to be registered before the application object exists.
 */
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Markdown/MarkdownWebContext.h"
#include "Platform/WebProfiles.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

class tst_MarkdownWebView : public QObject
{
    Q_OBJECT

private slots:
    void rendersDisplayMathWithKatexAndReportsItsHeight();
    void typesetsInlineParenthesesAndSpacedDisplayMath();
    void assistantMessageSwitchesModeWhenStreamingEnds();
    void webAnswerFollowsItsMessage();
    void wheelOverThePageScrollsTheChat();
    void measuresOnlyALoadedPage();
    void pageAskedForAfterItsContextIsGoneIsNotFound();

private:
    static void load(QQuickView &window, const QString &qml);
    QVariant runScript(QQuickView &window, QObject *webView, const QString &script);
    int webScrollY(QQuickView &window, QQuickItem *view);
};

// Makes the web view's asynchronous script call look synchronous by running the event loop until
// the callback has fired. An invalid QVariant comes back if the call cannot be made or no answer
// arrives within ten seconds.
QVariant tst_MarkdownWebView::runScript(QQuickView &window, QObject *webView, const QString &script)
{
    QJSEngine *engine = window.engine();
    QJSValue box = engine->newObject();
    box.setProperty(QStringLiteral("done"), false);
    // The outer function is called at once with the box and returns the real callback, which keeps
    // hold of the box. It stores the result before setting done, so the result is in place once
    // done is seen.
    const QJSValue callback = engine->evaluate(QStringLiteral("(function(box) { return function(result) { box.result = result; box.done = true } })"))
                                  .call({box});
    if (!QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback)))
        return {};
    if (!QTest::qWaitFor([&] { return box.property(QStringLiteral("done")).toBool(); }, 10000))
        return {};
    return box.property(QStringLiteral("result")).toVariant();
}

// Returns -1 when there is no web view, which a test expecting an unscrolled page cannot mistake
// for 0.
int tst_MarkdownWebView::webScrollY(QQuickView &window, QQuickItem *view)
{
    QObject *webView = view->findChild<QObject *>(QStringLiteral("markdownWebView"));
    return webView ? runScript(window, webView, QStringLiteral("window.scrollY")).toInt() : -1;
}

// Loads QML from a string into the window. A failed QVERIFY2 in here leaves only this function, so
// each caller must check currentTestFailed() before touching the root object.
void tst_MarkdownWebView::load(QQuickView &window, const QString &qml)
{
    // The import path must be known before the source is set, because the scenes import the app's
    // own modules.
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(480, 400);
    // Percent-encoding keeps characters such as "#" and line breaks in the QML from being read as
    // part of the URL.
    window.setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromUtf8(QUrl::toPercentEncoding(qml))));
    QVERIFY2(window.status() == QQuickView::Ready, qPrintable(window.errors().isEmpty() ? QString() : window.errors().constFirst().toString()));
    window.show();
}

void tst_MarkdownWebView::rendersDisplayMathWithKatexAndReportsItsHeight()
{
    QQuickView window;
    load(window, QStringLiteral(R"(
import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
Item {
    property alias view: view
    MarkdownWebContext { id: context }
    SelectableMarkdownView { id: view; width: 460; content: "Area:\n\n$$x^2$$\n\nand $y$"; webContext: context }
})"));
    if (QTest::currentTestFailed())
        return;
    auto *view = window.rootObject()->property("view").value<QQuickItem *>();
    QVERIFY(view);

    // Web content loads in the background, so readiness is polled with a generous limit.
    QTRY_VERIFY_WITH_TIMEOUT(view->property("isWebViewReady").toBool(), 30000);
    QVERIFY2(view->property("pageHeight").toReal() > 22, qPrintable(QString::number(view->property("pageHeight").toReal())));

    QObject *webView = view->findChild<QObject *>(QStringLiteral("markdownWebView"));
    QVERIFY(webView);
    // Browsers report CSS1Compat for a page in standards mode and BackCompat in quirks mode, so
    // this confirms that the doctype took effect.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.compatMode")).toString(), QStringLiteral("CSS1Compat"));
    // Both the display math and the single-dollar span are typeset.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex').length")).toInt(), 2);
    // Display math has a .katex element inside its .katex-display wrapper. So $$x^2$$ and $y$ give
    // two of the first and one of the second.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex-display').length")).toInt(), 1);

    // New content is swapped into the loaded page and typeset there.
    view->setProperty("content", QStringLiteral("$$a$$ then $$b$$ then $$c$$"));
    // Readiness has to drop as soon as the content changes. Otherwise the wait on the next line
    // could be satisfied by the old page.
    QVERIFY(!view->property("isWebViewReady").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(view->property("isWebViewReady").toBool(), 30000);
    QTRY_COMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex-display').length")).toInt(), 3);
    // A blank update leaves the shown text.
    const int generation = view->property("buildGeneration").toInt();
    // The content is only spaces here, and the build generation read just before must stay the
    // same.
    view->setProperty("content", QStringLiteral("  "));
    // No new page build is asked for, so nothing is on its way to the page.
    QCOMPARE(view->property("buildGeneration").toInt(), generation);
    // The three formulas of the previous content are still on the page.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex-display').length")).toInt(), 3);
}

// An answer as models write it: a heading, \( \) and $ $ spans, display
// math with spacing commands, and a table after it.
void tst_MarkdownWebView::typesetsInlineParenthesesAndSpacedDisplayMath()
{
    QQuickView window;
    load(window, QStringLiteral(R"(
import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
Item {
    property alias view: view
    MarkdownWebContext { id: context }
    SelectableMarkdownView { id: view; width: 460; webContext: context; content:
        "## Error bound\n\nFor a step $h$ the error is \\(O(h^2)\\):\n\n"
        + "$$\\int_0^1 f(x)\\,dx \\approx \\frac{h}{2}\\sum_{i=0}^{n-1} \\bigl(f(x_i) + f(x_{i+1})\\bigr)$$\n\n"
        + "| n | error |\n|---|---|\n| 10 | 8.3e-4 |\n" }
})"));
    if (QTest::currentTestFailed())
        return;
    auto *view = window.rootObject()->property("view").value<QQuickItem *>();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->property("isWebViewReady").toBool(), 30000);
    QObject *webView = view->findChild<QObject *>(QStringLiteral("markdownWebView"));
    QVERIFY(webView);
    QTRY_COMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex-display').length")).toInt(), 1);
    // The three are $h$, \(O(h^2)\) and the display formula.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex').length")).toInt(), 3);
    // KaTeX marks source it cannot parse with the class katex-error, so zero means that the
    // spacing and sizing commands were all understood.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex-error').length")).toInt(), 0);

    // A change of appearance reloads the page in the other colours, typeset again.
    view->setProperty("dark", !view->property("dark").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(view->property("isWebViewReady").toBool(), 30000);
    QTRY_COMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex-display').length")).toInt(), 1);
    // The inline spans must come back after the reload as well, not just the display formula.
    QCOMPARE(runScript(window, webView, QStringLiteral("document.querySelectorAll('.katex').length")).toInt(), 3);
}

// Measurements asked for while the page loads (a resize) wait for its load
// instead of reading a page without a body.
void tst_MarkdownWebView::measuresOnlyALoadedPage()
{
    // Turns a matching warning into a test failure, which is how a script error in the page
    // becomes visible here. It has to be set before the scene loads to catch the earliest ones.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("getBoundingClientRect|Uncaught")));
    QQuickView window;
    load(window, QStringLiteral(R"(
import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
Item {
    property alias view: view
    MarkdownWebContext { id: context }
    SelectableMarkdownView { id: view; width: 460; content: "Area: $$x^2$$"; webContext: context }
})"));
    if (QTest::currentTestFailed())
        return;
    auto *view = window.rootObject()->property("view").value<QQuickItem *>();
    QVERIFY(view);
    // The page must still be loading at this point, or the calls below would not exercise the
    // waiting.
    QVERIFY(!view->property("isPageLoaded").toBool());
    // Both calls and the resize happen before the event loop runs again, so they reach the view
    // ahead of the page. The argument is passed as a QVariant because that is how untyped QML
    // parameters are exposed.
    QMetaObject::invokeMethod(view, "measureHeight", Q_ARG(QVariant, 0));
    QMetaObject::invokeMethod(view, "evaluateHeight");
    view->setWidth(view->width() - 20);
    QTRY_VERIFY_WITH_TIMEOUT(view->property("isWebViewReady").toBool(), 30000);
    // The early requests must not get lost: once the page is loaded, a measurement has to arrive.
    QTRY_VERIFY(view->property("measured").toBool());
    QVERIFY(view->property("pageHeight").toReal() > 22);
}

// Walks one message through its four displays by changing one property at a time: plain text while
// streaming, Markdown items, the web view, and finally selection across blocks.
void tst_MarkdownWebView::assistantMessageSwitchesModeWhenStreamingEnds()
{
    QQuickView window;
    load(window, QStringLiteral(R"(
import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
Item {
    property alias message: message
    MarkdownWebContext { id: context }
    MessageTextItem { id: reply; content: "Sum: $$a+b$$" }
    AssistantMessageView { id: message; width: 460; message: reply; isStreaming: true; webContext: context }
})"));
    if (QTest::currentTestFailed())
        return;
    auto *message = window.rootObject()->property("message").value<QQuickItem *>();
    // Looks an item up by its object name. A display that is not in use is expected not to exist
    // at all, rather than to be hidden.
    const auto shows = [message](const char *name) { return message->findChild<QQuickItem *>(QLatin1String(name)) != nullptr; };
    QTRY_VERIFY(shows("plainText"));
    message->setProperty("isStreaming", false);
    QTRY_VERIFY(shows("markdownView"));
    // The old display may outlive the arrival of the new one for a moment, so its removal is
    // waited for separately.
    QTRY_VERIFY(!shows("plainText"));
    message->setProperty("allowsRichMarkdown", true);
    QTRY_VERIFY(shows("markdownWebView"));
    message->setProperty("prefersFullMessageSelection", true);
    QTRY_VERIFY(shows("crossBlockSelection"));
    QVERIFY(message->implicitHeight() > 0);
}

// The answer's web view is made from its file once needed: it still takes
// the message's text as it changes, sizes the bubble and passes links on.
void tst_MarkdownWebView::webAnswerFollowsItsMessage()
{
    QQuickView window;
    load(window, QStringLiteral(R"(
import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
Item {
    property alias message: message
    property alias reply: reply
    MarkdownWebContext { id: context }
    MessageTextItem { id: reply; content: "Sum: $$a+b$$" }
    AssistantMessageView { id: message; width: 460; message: reply; isStreaming: false; allowsRichMarkdown: true; webContext: context }
})"));
    if (QTest::currentTestFailed())
        return;
    auto *message = window.rootObject()->property("message").value<QQuickItem *>();
    QObject *reply = window.rootObject()->property("reply").value<QObject *>();
    QQuickItem *webView = nullptr;
    // The assignment sits inside the polled condition, so each try searches again and webView
    // holds the item found once the wait ends.
    QTRY_VERIFY((webView = message->findChild<QQuickItem *>(QStringLiteral("markdownWebView"))) != nullptr);
    QQuickItem *answer = webView->parentItem();
    // There is no waiting here: the text must already be set when the web view first appears.
    // Later changes, as below, may take a moment.
    QCOMPARE(answer->property("content").toString(), QStringLiteral("Sum: $$a+b$$"));
    QTRY_VERIFY(message->implicitHeight() > 22);
    reply->setProperty("content", QStringLiteral("Sum: $$a+b+c$$"));
    QTRY_COMPARE(answer->property("content").toString(), QStringLiteral("Sum: $$a+b+c$$"));
    QCOMPARE(answer->property("copyFallbackText").toString(), QStringLiteral("Sum: $$a+b+c$$"));
    // Emits the answer's link signal by name. The check confirms that the signal exists with a
    // string argument.
    QVERIFY(QMetaObject::invokeMethod(answer, "linkActivated", Q_ARG(QString, QStringLiteral("https://example.org/"))));
}

void tst_MarkdownWebView::wheelOverThePageScrollsTheChat()
{
    QQuickView window;
    // The scene's root is a Flickable whose content, 3000 high, is taller than the 400 high
    // window, so it has room to scroll.
    load(window, QStringLiteral(R"(
import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown
Flickable {
    property alias view: view
    contentHeight: 3000
    MarkdownWebContext { id: context }
    SelectableMarkdownView { id: view; y: 20; width: 460; content: "Area: $$x^2$$"; webContext: context }
})"));
    if (QTest::currentTestFailed())
        return;
    QObject *chat = window.rootObject();
    auto *view = chat->property("view").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(view->property("isWebViewReady").toBool(), 30000);

    // The view starts at y 20, so its point (40, 10) lies at (40, 30) in the scene, well over the
    // page.
    const QPointF over = view->mapToScene(QPointF(40, 10));
    // An angle delta of -120 is one notch of a common mouse wheel, turned towards the user, which
    // scrolls down.
    QWheelEvent wheel(over, window.mapToGlobal(over.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&window, &wheel);
    QTRY_VERIFY(chat->property("contentY").toReal() > 0);
    // The page itself must not have moved, so the wheel step went to the chat alone.
    QTRY_COMPARE(webScrollY(window, view), 0);
}

// The web engine can still ask for a page while a profile is torn down,
// after the context that served it freed its pages.
void tst_MarkdownWebView::pageAskedForAfterItsContextIsGoneIsNotFound()
{
    auto *context = new MarkdownWebContext;
    const QUrl page = context->publishPage(QStringLiteral("<!DOCTYPE html><p>gone</p>"));
    // The test takes over the profile. Clearing its parent before the context is deleted keeps the
    // profile from being destroyed along with a parent and then a second time by this pointer.
    std::unique_ptr<QObject> profile(context->profile());
    QVERIFY(profile);
    profile->setParent(nullptr);
    // From here on the page's URL is still valid as a value, but the context that published it is
    // gone.
    delete context;

    // Declared after the profile, so the window and its web view are destroyed before the profile
    // they use.
    QQuickView window;
    // The handler skips the start of a load and records how it ended, with -1 meaning that no load
    // has ended yet. The failure status is exposed as a property, so the test can compare against
    // it without the engine's C++ types.
    load(window, QStringLiteral(R"(
import QtQuick
import QtWebEngine
WebEngineView {
    readonly property int failedStatus: WebEngineView.LoadFailedStatus
    property int finalStatus: -1
    onLoadingChanged: (info) => { if (info.status !== WebEngineView.LoadStartedStatus) finalStatus = info.status }
})"));
    if (QTest::currentTestFailed())
        return;
    QObject *view = window.rootObject();
    // The profile is set before the URL, so that the request goes through the profile of the
    // deleted context.
    view->setProperty("profile", QVariant::fromValue(profile.get()));
    view->setProperty("url", page);
    QTRY_VERIFY_WITH_TIMEOUT(view->property("finalStatus").toInt() != -1, 30000);
    QCOMPARE(view->property("finalStatus").toInt(), view->property("failedStatus").toInt());
}

// Qt WebEngine accepts custom URL schemes only before the application object is created, and the
// process preparation is done at that stage too. The usual test main macros leave no place for
// this.
int main(int argc, char *argv[])
{
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    QGuiApplication application(argc, argv);
    tst_MarkdownWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MarkdownWebView.moc"
