#include "DashboardHarness.h"

#include "Localization/I18n.h"
#include "QuickItemSearch.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The sidebar as the window builds it, over a real dashboard: what the project
// folder rows show and what their menu does, how far an agent's chat list
// goes, and the chat rows' one menu.
class tst_SidebarView : public QObject
{
    Q_OBJECT

private:
    struct Host
    {
        DashboardHarness harness;
        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<QObject> view;

        bool build()
        {
            DashboardViewModel &vm = harness.build();
            harness.nav().setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}}});
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            QQmlComponent component(&engine);
            component.setData("import Zorvath.Features.Dashboard\nSidebarView { width: 280; height: 900 }",
                              QUrl(QStringLiteral("qrc:/tst_SidebarView.qml")));
            view.reset(component.createWithInitialProperties({{QStringLiteral("dashboard"), QVariant::fromValue(&vm)}}));
            if (!view) {
                qWarning() << component.errors();
                return false;
            }
            qobject_cast<QQuickItem *>(view.get())->setParentItem(window.contentItem());
            window.resize(280, 900);
            window.show();
            return QTest::qWaitForWindowExposed(&window);
        }

        QQuickItem *find(const QString &name) const
        {
            return findItem(qobject_cast<QQuickItem *>(view.get()), name);
        }

        QString attachProject(const QString &name)
        {
            const QString folder = harness.home.filePath(QStringLiteral("code/") + name);
            QDir().mkpath(folder);
            harness.vm().attachProject(folder, QStringLiteral("main"));
            const auto projects = harness.nav().projectsById();
            for (auto project = projects.cbegin(); project != projects.cend(); ++project) {
                if (project->displayName == name)
                    return project.key();
            }
            return {};
        }
    };

    static QStringList menuTexts(QObject *menu)
    {
        QStringList texts;
        const int count = menu->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            texts.append(item->property("text").toString());
        }
        return texts;
    }

    static void trigger(QObject *menu, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "triggered"));
    }

    // The titles of the chat rows built below `root`, in tree order.
    static QStringList chatRowTitles(QQuickItem *root)
    {
        QStringList titles;
        const QString prefix = QStringLiteral("sessionRow_");
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName().startsWith(prefix))
                titles.append(child->objectName().mid(prefix.size()));
            titles += chatRowTitles(child);
        }
        return titles;
    }

    static void rightClick(QQuickWindow &window, QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::RightButton, {}, centre.toPoint());
    }

private Q_SLOTS:
    // Rows are built for the first eight chats only; the show-more row counts
    // the rest and, pressed, shows them all for good.
    void anAgentListStopsAtEightUntilShowMore()
    {
        Host host;
        QList<ChatSession> chats;
        for (int minute = 0; minute < 9; ++minute)
            chats.append(DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Chat %1").arg(minute), minute));
        DashboardHarness::seed(chats);
        QVERIFY(host.build());
        QQuickItem *agent = nullptr;
        QTRY_VERIFY((agent = host.find(QStringLiteral("agentRow_main"))));
        QTRY_COMPARE(chatRowTitles(agent).size(), 8);
        QVERIFY(!chatRowTitles(agent).contains(QStringLiteral("Chat 0")));
        QCOMPARE(chatRowTitles(agent).first(), QStringLiteral("Chat 8"));
        QQuickItem *more = findVisibleItem(agent, QStringLiteral("showMoreRow"));
        QVERIFY(more);
        const auto *label = more->property("contentItem").value<QQuickItem *>();
        QCOMPARE(label->property("text").toString(),
                 I18n::format(QStringLiteral("dashboard.session.showMore"), std::nullopt, {QStringLiteral("1")}));

        QVERIFY(QMetaObject::invokeMethod(more, "clicked"));
        QTRY_COMPARE(chatRowTitles(agent).size(), 9);
        QVERIFY(!more->isVisible());
        // A new chat later does not bring the cut back.
        host.harness.store().saveSession(DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Chat 9"), 9));
        QTRY_COMPARE(chatRowTitles(agent).size(), 10);
        QCOMPARE(chatRowTitles(agent).first(), QStringLiteral("Chat 9"));
        QVERIFY(!more->isVisible());
    }

    // No row carries a menu: the first right click makes the sidebar's one
    // menu, and each right click fills it with its own row's chat.
    void chatRowsShareOneMenu()
    {
        Host host;
        const ChatSession first = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("First"), 1);
        const ChatSession second = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Second"), 2);
        DashboardHarness::seed({first, second});
        QVERIFY(host.build());
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("sessionRow_Second"))));
        QVERIFY(!host.view->findChild<QObject *>(QStringLiteral("sessionRowMenu")));

        rightClick(host.window, row);
        QObject *menu = nullptr;
        QTRY_VERIFY((menu = host.view->findChild<QObject *>(QStringLiteral("sessionRowMenu"))));
        QTRY_VERIFY(menu->property("opened").toBool());
        const QStringList unpinnedItems{I18n::t("dashboard.session.action.rename"), I18n::t("dashboard.session.action.pin"),
                                        I18n::t("dashboard.session.action.export"), QString(),
                                        I18n::t("dashboard.session.action.archive"), I18n::t("common.action.delete")};
        QCOMPARE(menuTexts(menu), unpinnedItems);
        trigger(menu, 1);
        QTRY_COMPARE(host.harness.nav().pinnedSessions().size(), 1);
        QCOMPARE(host.harness.nav().pinnedSessions().first().id, second.id);
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        QQuickItem *pinnedRow = nullptr;
        QTRY_VERIFY((pinnedRow = host.find(QStringLiteral("sessionRow_Second"))));
        rightClick(host.window, pinnedRow);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTexts(menu).value(1), I18n::t("dashboard.session.action.unpin"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        // Delete only arms the row's confirmation.
        QQuickItem *firstRow = host.find(QStringLiteral("sessionRow_First"));
        rightClick(host.window, firstRow);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTexts(menu).value(1), I18n::t("dashboard.session.action.pin"));
        trigger(menu, 5);
        QTRY_COMPARE(findItem(firstRow, QStringLiteral("deleteButton"))->property("symbol").toString(),
                     QStringLiteral("trash.fill"));
        QVERIFY(DashboardHarness::onDisk(first.id).has_value());
        QCOMPARE(host.view->findChildren<QObject *>(QStringLiteral("sessionRowMenu")).size(), 1);
    }


    void aFolderShowsABookThatOpensWithIt()
    {
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        QQuickItem *book = findItem(row, QStringLiteral("projectBookIcon"));
        QVERIFY(book);
        QCOMPARE(book->property("name").toString(), QStringLiteral("book"));
        QVERIFY(book->property("isKnown").toBool());

        host.harness.vm().toggleProjectCollapse(QStringLiteral("main"), projectId);
        QTRY_COMPARE(book->property("name").toString(), QStringLiteral("book.closed"));
        QVERIFY(book->property("isKnown").toBool());
    }

    // New chat first, then reveal, then the removal, which happens at once.
    void theFolderMenuStartsAChatOrRemovesTheProject()
    {
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("projectFolderMenu"));
        QVERIFY(menu);
        QCOMPARE(menuTexts(menu), QStringList({I18n::t("workspace.project.newChat"), I18n::t("workspace.project.revealInFinder"),
                                               QString(), I18n::t("workspace.project.removeFromAgent")}));
        QVERIFY(!I18n::t("workspace.project.newChat").startsWith(QStringLiteral("workspace.")));

        host.harness.vm().selectTab(DashboardTab::Skills);
        const QUuid before = host.harness.vm().selectedSessionId(QStringLiteral("main")).value_or(QUuid());
        trigger(menu, 0);
        QCOMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
        QVERIFY(host.harness.vm().selectedSessionId(QStringLiteral("main")).value_or(QUuid()) != before);
        QCOMPARE(host.harness.vm().activeProjectIdByAgent().value(QStringLiteral("main")), std::optional(projectId));

        trigger(menu, 3);
        QVERIFY(host.harness.nav().projectBindingsByAgent().value(QStringLiteral("main")).isEmpty());
        QTRY_VERIFY(!host.find(QStringLiteral("projectFolderRow_") + projectId));
    }
};

QTEST_MAIN(tst_SidebarView)
#include "tst_SidebarView.moc"
