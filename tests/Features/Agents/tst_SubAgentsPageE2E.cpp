#include "Features/Agents/SubAgents/SubAgentsPageModel.h"

#include "Core/Command/OrvaneService.h"
#include "QuickItemSearch.h"
#include "QuotedHome.h"
#include "StandInCli.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {
// The agents page in a window, over the stand-in core installed in a
// temporary home the way the app finds it.
struct AgentsPageHost
{
    // Order matters: the view is declared last and so destroyed first, while the window, engine,
    // service and home it depends on are still alive.
    QuotedHome home;
    OrvaneService service{nullptr};
    QQmlEngine engine;
    QQuickWindow window;
    SubAgentsPageModel *page = nullptr;
    std::unique_ptr<QObject> view;

    AgentsPageHost()
    {
        QDir().mkpath(home.filePath(".npm-global/lib/node_modules"));
        QDir().mkpath(home.filePath(".npm-global/bin"));
        QFile::link(StandInCli::coreSourceFolder(), home.filePath(".npm-global/lib/node_modules/orvane"));
        // Relative to the bin folder, this target passes through the package link made just before
        // it.
        QFile::link("../lib/node_modules/orvane/orvane.mjs", home.filePath(".npm-global/bin/orvane"));
        auto *agents = new SubAgentsViewModel(
            &service,
            [this](const QString &id) {
                return home.filePath(id == "main" ? QStringLiteral(".orvane/workspace") : ".orvane/workspace-" + id);
            },
            {});
        page = new SubAgentsPageModel(agents, &window);
    }

    // Returns null when the QML does not load or the window never appears. find() and sheet() are
    // useful only after it has succeeded.
    QQuickItem *build()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The component is compiled from this inline text; the URL merely gives it a name for
        // error messages and a base for relative paths.
        component.setData("import Zorvath.Features.Agents\nSubAgentsTabView {}", QUrl(QStringLiteral("qrc:/tst_SubAgentsPageE2E.qml")));
        // The page is passed as an initial property so that it is set before the view finishes
        // being created; bindings to it then never run without a model.
        if (component.isReady())
            view.reset(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(page)}}));
        // Covers both a component that is not ready and a creation that failed; the printed errors
        // show which.
        if (!view) {
            qWarning() << component.errors();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(view.get());
        // This sets only the visual parent. The object itself still belongs to the unique_ptr.
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(900, 700));
        window.resize(900, 700);
        window.show();
        // Mouse events need a window that is really on screen, so the host waits for it here.
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        return item;
    }

    QQuickItem *find(const QString &name) const { return findItem(window.contentItem(), name); }
    // Dereferences the view, so build() must have run.
    QObject *sheet() const { return view->findChild<QObject *>(QStringLiteral("createAgentSheet")); }
    // Null, hidden and disabled items are refused, since the click goes to a point in the window
    // and would otherwise hit whatever lies there. A false result therefore means that a user
    // could not have pressed it either.
    bool click(QQuickItem *item)
    {
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        // The centre is mapped from the item's own coordinates to the scene: an 80 by 30 item is
        // hit at its point (40, 15), wherever it is placed.
        QTest::mouseClick(&window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }
    // A hidden toast counts as no text, so a message left over from earlier is not reported.
    QString toastText() const
    {
        QQuickItem *toast = find(QStringLiteral("pageToast"));
        return toast && toast->isVisible() ? toast->property("message").toString() : QString();
    }
    bool openSheetAndType(const QString &id, const QString &displayName)
    {
        if (!click(find(QStringLiteral("newAgentButton"))))
            return false;
        // The sheet has to finish opening before its fields are looked up and filled.
        if (!QTest::qWaitFor([this] { return sheet()->property("opened").toBool(); }))
            return false;
        QQuickItem *idField = find(QStringLiteral("agentIdField"));
        QQuickItem *nameField = find(QStringLiteral("displayNameField"));
        if (!idField || !nameField)
            return false;
        // The text property is set directly and no keys are sent, so any clean-up of the id must
        // react to the property changing.
        idField->setProperty("text", id);
        nameField->setProperty("text", displayName);
        return true;
    }
};
}

// The agents page driven as a user would, against the stand-in core.
class tst_SubAgentsPageE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void createFromTheSheetShowsTheNewCardExpandedWithTheToast();
    void deleteAfterConfirmationRemovesTheCard();
    void duplicateIdKeepsTheSheetOpenWithTheError();
};

void tst_SubAgentsPageE2E::init()
{
    if (!StandInCli::isAvailable())
        QSKIP("the stand-in core is not installed in this checkout");
}

void tst_SubAgentsPageE2E::createFromTheSheetShowsTheNewCardExpandedWithTheToast()
{
    AgentsPageHost host;
    QVERIFY(host.build());
    // The cards appear only once the core has answered, hence the long limit here and in the other
    // tests.
    QTRY_VERIFY_WITH_TIMEOUT(host.find(QStringLiteral("agentCard-main")), 30000);

    QVERIFY(host.openSheetAndType(QStringLiteral("Writer Bot!"), QStringLiteral("  Quill ")));
    // The field itself cleans the id: "Writer Bot!" is lowercased and loses its space and
    // exclamation mark. The card and detail names below use the cleaned form.
    QCOMPARE(host.find(QStringLiteral("agentIdField"))->property("text").toString(), "writerbot");
    QVERIFY(host.click(host.find(QStringLiteral("createButton"))));

    // The sheet closes by itself after a successful create, so its disappearance marks the end of
    // the core's work.
    QTRY_VERIFY_WITH_TIMEOUT(!host.sheet()->property("visible").toBool(), 30000);
    QTRY_VERIFY(host.find(QStringLiteral("agentCard-writerbot")));
    QTRY_VERIFY(host.find(QStringLiteral("detail-writerbot")));
    // The spaces around "  Quill " are trimmed before the name reaches the toast.
    QTRY_COMPARE(host.toastText(), "Agent \"Quill\" created");
    QVERIFY(host.find(QStringLiteral("detail-writerbot"))->isVisible());
}

void tst_SubAgentsPageE2E::deleteAfterConfirmationRemovesTheCard()
{
    AgentsPageHost host;
    // Adding the agent through the model before build() keeps the create sheet out of this test.
    auto seeding = host.page->viewModel()->createAgent("scribe", "Scribe", "", "");
    QVERIFY(QCoro::waitFor(std::move(seeding)));
    QVERIFY(host.build());
    QTRY_VERIFY_WITH_TIMEOUT(host.find(QStringLiteral("agentCard-scribe")), 30000);

    QQuickItem *card = host.find(QStringLiteral("agentCard-scribe"));
    // The delete button shows only while the pointer is over the card, and click() refuses hidden
    // items, so the hover must come first.
    QTest::mouseMove(&host.window, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
    // The button's name carries no agent id, so the search is limited to this card; a search of
    // the whole window could find another card's button.
    QQuickItem *deleteButton = findItem(card, QStringLiteral("deleteAgentButton"));
    QTRY_VERIFY(deleteButton->isVisible());
    QVERIFY(host.click(deleteButton));

    QObject *alert = card->findChild<QObject *>(QStringLiteral("deleteAgentAlert"));
    QVERIFY(alert);
    // Wait until the alert is fully open before pressing its confirm button.
    QTRY_VERIFY(alert->property("opened").toBool());
    QVERIFY(host.click(host.find(QStringLiteral("confirmDestructive"))));

    // The card is looked up by name again, because the old pointer may dangle once the card is
    // removed.
    QTRY_VERIFY_WITH_TIMEOUT(!host.find(QStringLiteral("agentCard-scribe")), 30000);
    QTRY_COMPARE(host.toastText(), "Agent Scribe deleted");
    QVERIFY(host.find(QStringLiteral("agentCard-main")));
}

void tst_SubAgentsPageE2E::duplicateIdKeepsTheSheetOpenWithTheError()
{
    AgentsPageHost host;
    auto seeding = host.page->viewModel()->createAgent("scribe", "Scribe", "", "");
    QVERIFY(QCoro::waitFor(std::move(seeding)));
    QVERIFY(host.build());
    QTRY_VERIFY_WITH_TIMEOUT(host.find(QStringLiteral("agentCard-scribe")), 30000);

    // "scribe" is already in cleaned form, so it reaches the create step unchanged and collides
    // with the seeded agent.
    QVERIFY(host.openSheetAndType(QStringLiteral("scribe"), QStringLiteral("Other")));
    QVERIFY(host.click(host.find(QStringLiteral("createButton"))));

    QQuickItem *error = host.find(QStringLiteral("createError"));
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 30000);
    QVERIFY2(error->property("text").toString().contains("already exists"), qPrintable(error->property("text").toString()));
    // The sheet stays open after the refusal, so the user can correct the id without starting
    // again.
    QVERIFY(host.sheet()->property("opened").toBool());
    // No success message may appear; an empty text, meaning no visible toast, passes as well.
    QVERIFY(!host.toastText().contains("created"));
}

// A window needs a GUI application object, which QTEST_MAIN provides and the guiless variant does
// not.
QTEST_MAIN(tst_SubAgentsPageE2E)
#include "tst_SubAgentsPageE2E.moc"
