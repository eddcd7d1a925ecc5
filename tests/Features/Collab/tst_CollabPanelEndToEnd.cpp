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
    QQuickItem *item = findVisibleItem(root, name);
    return item && item->isVisible() && item->height() > 0;
}

// A rich text item's text as the user reads it.
QString shownPlainText(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findVisibleItem(root, name);
    auto *document = item ? item->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return document ? document->textDocument()->toPlainText() : QString();
}

// Every visible text below the item, joined by line feeds.
QString shownTexts(QQuickItem *root)
{
    QStringList texts;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        const QVariant text = child->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            texts << text.toString();
        texts << shownTexts(child);
    }
    texts.removeAll(QString());
    return texts.join(u'\n');
}

} // namespace

// The collaboration panel in a window over the dashboard's engine, driven
// from the composer against the stand-in core: the commander's questions,
// the plan, "Confirm & Execute" and the final summary.
class tst_CollabPanelEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCollaborationRunsFromTheComposerToTheSummary()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        h.build();
        DashboardPages &pages = h.buildPages();
        ChatComposerViewModel composer;
        composer.setChat(h.vm().chatViewModel());
        composer.setNavigationPort(&h.vm());
        composer.draft()->useHistory({}, {});
        QObject::connect(&composer, &ChatComposerViewModel::collaborationRequested, pages.chatPage(),
                         &ChatPageViewModel::requestCollaboration);

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Collab\nCollabWindowView { width: 420; height: 1600 }",
                          QUrl(u"qrc:/tst_CollabPanelEndToEnd.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{u"viewModel"_s, QVariant::fromValue(pages.collabPanel())}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *panel = qobject_cast<QQuickItem *>(view.get());
        panel->setParentItem(window.contentItem());
        window.resize(420, 1600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTemporaryDir temporary;
        const QByteArray previousTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toUtf8());
        composer.setInputText(u"/collab Write a short guide to tea"_s);
        composer.sendMessage();
        QVERIFY(h.vm().windowState()->showCollabPanel());
        QVERIFY(pages.collabPanel()->hasEngine());
        QTRY_VERIFY_WITH_TIMEOUT(isShown(panel, u"answerHint"_s), 60000);
        QVERIFY(isShown(panel, u"clarifyCard"_s));
        QVERIFY2(shownTexts(panel).contains(u"Which technology stack should be used?"_s), qPrintable(shownTexts(panel)));

        h.vm().setSelectedAgentId(u"commander"_s);
        composer.setInputText(u"Green tea, for beginners"_s);
        composer.sendMessage();
        QTRY_VERIFY_WITH_TIMEOUT(isShown(panel, u"approvalCard"_s), 60000);
        QTRY_VERIFY(isShown(panel, u"confirmButton"_s));
        QVERIFY(isShown(panel, u"requirementsSummary"_s));
        // What the user reads is the commander's answer, never the app's own prompt.
        const QString shown = shownTexts(panel);
        QVERIFY2(!shown.contains(u"只输出 JSON"_s) && !shown.contains(u"[Your Role]"_s), qPrintable(shown));
        QCOMPARE(pages.collabPanel()->summary(), u"Plan for: Write a short guide to tea"_s);

        QQuickItem *confirm = findVisibleItem(panel, u"confirmButton"_s);
        QTest::mouseClick(&window, Qt::LeftButton, {}, confirm->mapToScene(QPointF(confirm->width() / 2,
                                                                                   confirm->height() / 2)).toPoint());
        QTRY_VERIFY(pages.collabPanel()->isRunning());
        QVERIFY(!isShown(panel, u"approvalCard"_s));
        QVERIFY(isShown(panel, u"cancelAllButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(panel, u"resultBlock"_s), 150000);
        QCOMPARE(shownPlainText(panel, u"resultText"_s).simplified(),
                 h.vm().collab()->engine()->session()->finalResult->simplified());
        QTRY_VERIFY(!isShown(panel, u"cancelAllButton"_s));
        qputenv("TMPDIR", previousTemporary);
    }
};

QTEST_MAIN(tst_CollabPanelEndToEnd)
#include "tst_CollabPanelEndToEnd.moc"
