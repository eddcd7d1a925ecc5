/*
 * Runs whole collaborations through the real window, from a message in the composer to the summary
 * on screen. A fixture builds the dashboard, the composer and the panel's QML view, then offers
 * steps that must run in order: open(), reachThePlan(), waitForTheSummary(). Messages enter
 * through the composer and the plan's buttons are clicked with the mouse, while the checks read
 * both the visible items and the engine behind them. The work goes on in the event loop, so most
 * steps wait for a condition with a time limit.
 */
#include "../Dashboard/DashboardHarness.h"

#include "QuickItemSearch.h"
#include "StandInCli.h"

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/Composer/ChatComposerViewModel.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextDocument>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool isShown(QQuickItem *root, const QString &name)
{
    // Null when nothing visible has that name. The height is checked too, because an item folded
    // to height 0 still counts as visible.
    QQuickItem *item = findVisibleItem(root, name);
    return item && item->isVisible() && item->height() > 0;
}

// A rich text item's text as the user reads it.
QString shownPlainText(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findVisibleItem(root, name);
    // Goes through the text document because the item's own text may hold markup. A missing item
    // or document gives an empty string.
    auto *document = item ? item->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return document ? document->textDocument()->toPlainText() : QString();
}

// Every visible text below the item, joined by line feeds.
QString shownTexts(QQuickItem *root)
{
    // Walks the tree depth first. A hidden child is skipped with all below it, and the root's own
    // text is not included.
    QStringList texts;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        // Invalid for items without a text property, such as plain containers.
        const QVariant text = child->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            texts << text.toString();
        texts << shownTexts(child);
    }
    // A branch without text returns an empty string, which would otherwise leave blank lines in
    // the result.
    texts.removeAll(QString());
    return texts.join(u'\n');
}

// Clicks the item's centre in window coordinates: an item of 100 by 40 at (10, 20) is hit at (60,
// 40). The item must not be null, and its centre must lie inside the window.
void click(QQuickWindow &window, QQuickItem *item)
{
    QTest::mouseClick(&window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

// The collaboration panel in a window over the dashboard's engine, driven
// from the composer against the stand-in core: the commander's questions,
// the plan, "Confirm & Execute" (or "Continue Discussion" and "go") and the
// final summary.
class tst_CollabPanelEndToEnd : public QObject
{
    Q_OBJECT

private:
    // The dashboard with its composer and the panel in a window, the
    // engine's prompt files in a folder of the test's own.
    struct Panel
    {
        DashboardHarness h;
        StandInCli cli{h.home};
        ChatComposerViewModel composer;
        QQmlEngine engine;
        std::unique_ptr<QObject> view;
        QQuickWindow window;
        QTemporaryDir temporary;
        // Read when the fixture is built, before open() changes the variable; the destructor
        // writes it back.
        QByteArray previousTemporary = qgetenv("TMPDIR");
        // This pointer and the next are null until open() sets them, and neither owns what it
        // points to.
        DashboardPages *pages = nullptr;
        QQuickItem *panel = nullptr;

        ~Panel() { qputenv("TMPDIR", previousTemporary); }

        bool open()
        {
            // Written before the dashboard is built, so the build finds an agent configured.
            h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
            h.build();
            pages = &h.buildPages();
            composer.setChat(h.window.chat);
            composer.setNavigationPort(h.window.sessions);
            composer.draft()->useHistory({}, {});
            // Carries a "/collab" message from the composer to the chat page; without it the
            // request would end in the composer.
            QObject::connect(&composer, &ChatComposerViewModel::collaborationRequested, pages->chatPage(),
                             &ChatPageViewModel::requestCollaboration);
            engine.addImportPath(u"qrc:/qt/qml"_s);
            QQmlComponent component(&engine);
            // As large as the window below. The height leaves room for the cards, so their buttons
            // can be clicked without scrolling.
            component.setData("import Zorvath.Features.Collab\nCollabWindowView { width: 420; height: 1600 }",
                              QUrl(u"qrc:/tst_CollabPanelEndToEnd.qml"_s));
            // The view model is passed at creation, so bindings do not first run without one.
            view.reset(component.createWithInitialProperties({{u"viewModel"_s, QVariant::fromValue(pages->collabPanel())}}));
            if (!view) {
                qWarning() << component.errorString();
                return false;
            }
            panel = qobject_cast<QQuickItem *>(view.get());
            // Sets the visual parent alone; the view is still owned and deleted by its unique_ptr.
            panel->setParentItem(window.contentItem());
            window.resize(420, 1600);
            window.show();
            qputenv("TMPDIR", temporary.path().toUtf8());
            // Clicks need a window that is really on screen, so a window not exposed in time makes
            // open() fail.
            return QTest::qWaitForWindowExposed(&window);
        }

        void send(const QString &text)
        {
            composer.setInputText(text);
            composer.sendMessage();
        }

        // From the composer to the plan card: the request, the questions, the answer.
        void reachThePlan()
        {
            // The text after "/collab " becomes the task, as the plan's summary at the end of this
            // step shows.
            send(u"/collab Write a short guide to tea"_s);
            QVERIFY(h.window.windowState->showCollabPanel());
            QVERIFY(pages->collabPanel()->hasEngine());
            QTRY_VERIFY_WITH_TIMEOUT(isShown(panel, u"answerHint"_s), 60000);
            QVERIFY(isShown(panel, u"clarifyCard"_s));
            QVERIFY2(shownTexts(panel).contains(u"Which technology stack should be used?"_s), qPrintable(shownTexts(panel)));

            // Chosen before the answer is sent, so that it goes to the commander. The choice
            // stays, and the later "go" relies on it.
            h.window.sessions->setSelectedAgentId(u"commander"_s);
            send(u"Green tea, for beginners"_s);
            QTRY_VERIFY_WITH_TIMEOUT(isShown(panel, u"approvalCard"_s), 60000);
            QTRY_VERIFY(isShown(panel, u"confirmButton"_s));
            QCOMPARE(pages->collabPanel()->summary(), u"Plan for: Write a short guide to tea"_s);
        }

        void waitForTheSummary()
        {
            // Waits for the run to start first; the checks of the card and the cancel button hold
            // only once it has.
            QTRY_VERIFY(pages->collabPanel()->isRunning());
            QVERIFY(!isShown(panel, u"approvalCard"_s));
            QVERIFY(isShown(panel, u"cancelAllButton"_s));
            QTRY_VERIFY_WITH_TIMEOUT(isShown(panel, u"resultBlock"_s), 150000);
            // White space is evened out on both sides, because laying out rich text changes line
            // breaks and blanks. The result is read after its block has appeared, so it exists by
            // then.
            QCOMPARE(shownPlainText(panel, u"resultText"_s).simplified(),
                     h.window.collab->engine()->session()->finalResult->simplified());
            QTRY_VERIFY(!isShown(panel, u"cancelAllButton"_s));
        }
    };

private Q_SLOTS:
    // Runs before each test, and a skip here skips that test.
    void init()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
    }

    void aCollaborationRunsFromTheComposerToTheSummary()
    {
        Panel p;
        QVERIFY(p.open());
        p.reachThePlan();
        // A failed check inside a helper returns from the helper alone, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(isShown(p.panel, u"requirementsSummary"_s));
        // What the user reads is the commander's answer, never the app's own prompt.
        const QString shown = shownTexts(p.panel);
        // Two pieces of prompt text; either of them on screen would mean that the prompt is shown
        // in place of the answer.
        QVERIFY2(!shown.contains(u"只输出 JSON"_s) && !shown.contains(u"[Your Role]"_s), qPrintable(shown));

        click(p.window, findVisibleItem(p.panel, u"confirmButton"_s));
        p.waitForTheSummary();
    }

    // "Continue Discussion" goes back to the questions with the plan kept;
    // "go", as the plan card says, starts that plan rather than planning anew.
    void goAfterContinueDiscussionStartsThePlan()
    {
        Panel p;
        QVERIFY(p.open());
        p.reachThePlan();
        if (QTest::currentTestFailed())
            return;
        CollabViewModel *collab = p.h.window.collab->engine();
        // A copy taken before the click, so it still holds the plan when the session changes.
        const QList<CollabSubTask> plan = collab->session()->subtasks;
        const qsizetype dialogue = collab->clarifyHistory().size();

        click(p.window, findVisibleItem(p.panel, u"continueButton"_s));
        QTRY_COMPARE(collab->phase(), CollabPhase::Clarifying);
        QVERIFY(!isShown(p.panel, u"approvalCard"_s));
        p.send(u"go"_s);
        QTRY_COMPARE(collab->phase(), CollabPhase::Executing);
        // The same number of tasks and the same first title show that the kept plan is the one
        // being run.
        QCOMPARE(collab->session()->subtasks.size(), plan.size());
        QCOMPARE(collab->session()->subtasks.constFirst().title, plan.constFirst().title);
        // "go" was no answer to the commander: the dialogue did not grow.
        QCOMPARE(collab->clarifyHistory().size(), dialogue);
        p.waitForTheSummary();
        // Checked after the summary, so an answer added at any point of the run would be found.
        QVERIFY(!collab->session()->taskContext.contains(u"Answers: go"_s));
    }
};

// Unlike a guiless main, this one starts a GUI application, which the window and the mouse clicks
// need.
QTEST_MAIN(tst_CollabPanelEndToEnd)
#include "tst_CollabPanelEndToEnd.moc"
