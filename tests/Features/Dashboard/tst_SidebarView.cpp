/*
 * Puts the sidebar's QML in a window over a dashboard harness and checks it from two ends: the
 * items, found by object name, and the harness's navigation, sessions and files. Host::build()
 * joins them by giving the sidebar state its sources and the actions their targets before the QML
 * receives both. Chats passed to seed() go in before build(); the tests then act by mouse, key,
 * emitted signal or a call on the actions. Rows, menus and dialogs are made on demand, so many
 * tests first check that an item is absent and then wait for it. The badge test needs no Host.
 */
#include "DashboardHarness.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"
#include "Features/Dashboard/Sidebar/SidebarViewState.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "DesignSystem/AppAppearance/AppAppearance.h"
#include "Features/Sessions/Services/ChatSessionListActions.h"

#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"
#include "QuickItemSearch.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QKeySequence>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

// The sidebar as the window builds it, over a real dashboard: what the project
// folder rows show and what their menu does, how far an agent's chat list
// goes, and the chat rows' one menu.
class tst_SidebarView : public QObject
{
    Q_OBJECT

private:
    // The order of the members matters. view is last and so destroyed first, while the state,
    // actions, window and engine it uses still exist.
    struct Host
    {
        DashboardHarness harness;
        QQmlEngine engine;
        QQuickWindow window;
        DashboardSidebarState sidebarState;
        DashboardSidebarActions actions;
        // Keeps the addresses of the two members above, so they must stay declared before it.
        SidebarViewState viewState{&sidebarState, &actions};
        std::unique_ptr<QObject> view;

        // Returns false when the QML does not load or the window is not exposed, after printing
        // the component's errors in the first case. Tests stop there, as view may be null.
        bool build()
        {
            harness.build();
            // Offers "main" as the one agent. A test that needs another calls setAvailableAgents
            // again with the whole list, "main" included.
            harness.nav().setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}}});
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            QQmlComponent component(&engine);
            component.setData("import Zorvath.Features.Dashboard\nSidebarView { width: 280; height: 900 }",
                              QUrl(QStringLiteral("qrc:/tst_SidebarView.qml")));
            if (!component.isReady()) {
                qWarning() << component.errors();
                return false;
            }
            // Sources and targets are connected before the view is made, so its first bindings
            // already read the real dashboard.
            sidebarState.setSources(sidebarStateSources(harness.window));
            actions.setTargets(sidebarActionTargets(harness.window));
            view.reset(component.createWithInitialProperties({{QStringLiteral("createAgentPage"), QVariant::fromValue(harness.window.createAgentSheet)},
                                                              {QStringLiteral("sidebarState"), QVariant::fromValue(&sidebarState)},
                                                              {QStringLiteral("actions"), QVariant::fromValue(&actions)},
                                                              {QStringLiteral("viewState"), QVariant::fromValue(&viewState)}}));
            if (!view) {
                qWarning() << component.errors();
                return false;
            }
            // Gives the view a place in the window without giving up ownership, which stays with
            // the unique_ptr.
            qobject_cast<QQuickItem *>(view.get())->setParentItem(window.contentItem());
            window.resize(280, 900);
            window.show();
            return QTest::qWaitForWindowExposed(&window);
        }

        // Null while the item has not been built. That is why the tests assign the result inside
        // QTRY_VERIFY, which repeats the search until it succeeds.
        QQuickItem *find(const QString &name) const
        {
            return findItem(qobject_cast<QQuickItem *>(view.get()), name);
        }

        // Makes a folder below the harness's home, attaches it to "main" and returns the project's
        // id. The id is found by display name, which is the folder's own name: code/site is looked
        // up as "site". An empty string means no project has that name.
        QString attachProject(const QString &name)
        {
            const QString folder = harness.home.filePath(QStringLiteral("code/") + name);
            QDir().mkpath(folder);
            harness.window.projects->attach(folder, QStringLiteral("main"));
            // Kept in a local so that cbegin() and cend() belong to the same container. Two
            // separate calls to projectsById() could give iterators into two different copies.
            const auto projects = harness.nav().projectsById();
            for (auto project = projects.cbegin(); project != projects.cend(); ++project) {
                if (project->displayName == name)
                    return project.key();
            }
            return {};
        }
    };

    // Lists the entries by position. An item without a text property, such as a separator, gives
    // an empty string, so it keeps its place and the positions here are the ones trigger() takes.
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

    // Emits the item's signal instead of clicking it, so the menu is not closed on the way. The
    // index counts separators too. A failed QVERIFY here leaves only this helper: the test is
    // marked as failed but goes on.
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
        // Goes through the children of each item, adding a row before what lies below it. Hidden
        // rows are counted as well, so the result tells which rows are built, not which are seen.
        // A row named "sessionRow_Chat 8" gives "Chat 8".
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName().startsWith(prefix))
                titles.append(child->objectName().mid(prefix.size()));
            titles += chatRowTitles(child);
        }
        return titles;
    }

    // Spaced past the double-click interval: two quick right clicks are a
    // double click, which opens no menu.
    static void rightClick(QQuickWindow &window, QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::RightButton, {}, centre.toPoint(),
                          QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    }

    // Right-clicks the row's header and waits until the menu is fully open. Returns null if that
    // does not happen within qWaitFor's time limit.
    static QObject *openFolderMenu(Host &host, QQuickItem *row)
    {
        rightClick(host.window, findItem(row, QStringLiteral("rowHeader")));
        QObject *menu = nullptr;
        if (!QTest::qWaitFor([&] {
                // Searched again on each pass, since the click may be what makes the menu.
                menu = host.view->findChild<QObject *>(QStringLiteral("projectFolderMenu"));
                return menu && menu->property("opened").toBool();
            }))
            return nullptr;
        return menu;
    }

private Q_SLOTS:
    // Rows are built for the first eight chats only; the show-more row counts
    // the rest and, pressed, shows them all for good.
    // The badge names the gateway's state in the chosen language.
    void theServiceBadgeNamesTheStateInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<ServiceStatus>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("en running") << "en" << ServiceStatus::Running << "Running";
        QTest::newRow("en starting") << "en" << ServiceStatus::Starting << "Starting";
        QTest::newRow("zh-Hans running") << "zh-Hans" << ServiceStatus::Running << "运行中";
        QTest::newRow("zh-Hans stopped") << "zh-Hans" << ServiceStatus::Stopped << "已停止";
        QTest::newRow("zh-Hans starting") << "zh-Hans" << ServiceStatus::Starting << "正在启动";
        QTest::newRow("zh-Hans stopping") << "zh-Hans" << ServiceStatus::Stopping << "正在停止";
        QTest::newRow("zh-Hans error") << "zh-Hans" << ServiceStatus::Error << "错误";
        QTest::newRow("zh-Hans unknown") << "zh-Hans" << ServiceStatus::Unknown << "未知";
    }
    void theServiceBadgeNamesTheStateInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(ServiceStatus, status);
        QFETCH(QString, name);
        // The language is set before the badge is made, so its first text is already in that
        // language.
        LanguageManager::shared()->setSelectedLanguage(language);
        // The language manager is shared by the whole process and other tests compare translated
        // texts. The guard puts the language back even when a failed check returns early.
        const auto restore = qScopeGuard([] { LanguageManager::shared()->setSelectedLanguage(QStringLiteral("system")); });
        // The badge reads nothing from the dashboard, so an engine is enough. No window is needed
        // either, because the text property is read without drawing.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Dashboard\nServiceStatusBadge { version: \"1.0\"; failureReason: \"\" }",
                          QUrl(QStringLiteral("qrc:/tst_ServiceStatusBadge.qml")));
        // QML takes the status as a number, hence the int.
        std::unique_ptr<QObject> badge(component.createWithInitialProperties({{QStringLiteral("status"), int(status)}}));
        QVERIFY2(badge, qPrintable(component.errorString()));
        QQuickItem *shown = findItem(qobject_cast<QQuickItem *>(badge.get()), QStringLiteral("statusName"));
        QVERIFY(shown);
        QCOMPARE(shown->property("text").toString(), name);
    }

    void anAgentListStopsAtEightUntilShowMore()
    {
        Host host;
        QList<ChatSession> chats;
        // The minute is the chat's age order: a higher one is newer. Nine chats therefore run from
        // "Chat 8" at the top to "Chat 0", the oldest, which is the one cut off by the limit of
        // eight.
        for (int minute = 0; minute < 9; ++minute)
            chats.append(DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Chat %1").arg(minute), minute));
        DashboardHarness::seed(chats);
        QVERIFY(host.build());
        QQuickItem *agent = nullptr;
        QTRY_VERIFY((agent = host.find(QStringLiteral("agentRow_main"))));
        QTRY_COMPARE(chatRowTitles(agent).size(), 8);
        QVERIFY(!chatRowTitles(agent).contains(QStringLiteral("Chat 0")));
        QCOMPARE(chatRowTitles(agent).first(), QStringLiteral("Chat 8"));
        // The row is made only while rows are hidden, and goes with the cut.
        QPointer<QQuickItem> more = findVisibleItem(agent, QStringLiteral("showMoreRow"));
        QVERIFY(more);
        const auto *label = more->property("contentItem").value<QQuickItem *>();
        // 9 chats less 8 rows leaves 1, the number the label must carry.
        QCOMPARE(label->property("text").toString(),
                 I18n::format(QStringLiteral("dashboard.session.showMore"), std::nullopt, {QStringLiteral("1")}));

        QVERIFY(QMetaObject::invokeMethod(more, "clicked"));
        QTRY_COMPARE(chatRowTitles(agent).size(), 9);
        // The QPointer turns null when the row is destroyed, so this shows that the row is gone
        // and not merely hidden. A plain pointer would be left dangling.
        QTRY_VERIFY(!more);
        QVERIFY(!findItem(agent, QStringLiteral("showMoreRow")));
        // A new chat later does not bring the cut back.
        host.harness.store().saveSession(DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Chat 9"), 9));
        // Ten rows, two more than the limit, prove that the list stays uncut after show-more was
        // pressed.
        QTRY_COMPARE(chatRowTitles(agent).size(), 10);
        QCOMPARE(chatRowTitles(agent).first(), QStringLiteral("Chat 9"));
        QVERIFY(!findItem(agent, QStringLiteral("showMoreRow")));
    }

    // A folded agent builds no chat rows; its first unfolding builds them, and
    // folding it again keeps them for the next time.
    void aFoldedAgentBuildsItsChatsWhenFirstUnfolded()
    {
        Host host;
        // The chat belongs to "writer", an agent that is not offered until the call after build().
        DashboardHarness::seed({DashboardHarness::session(QStringLiteral("writer"), QStringLiteral("Draft"), 1)});
        QVERIFY(host.build());
        host.harness.nav().setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
                                               {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}}});
        QQuickItem *writer = nullptr;
        QTRY_VERIFY((writer = host.find(QStringLiteral("agentRow_writer"))));
        const auto *sidebarState = host.view->property("sidebarState").value<QObject *>();
        // Waits until the stored chats are loaded. Before that an empty list would prove nothing,
        // as there would be no chats to build rows for.
        QTRY_VERIFY(sidebarState->property("sessionsRestored").toBool());
        QVERIFY(!writer->property("isExpanded").toBool());
        QVERIFY(chatRowTitles(writer).isEmpty());
        // The text for an empty list must be absent too: the agent has a chat, its rows are just
        // not built.
        QVERIFY(!findItem(writer, QStringLiteral("emptyListText")));

        QVERIFY(QMetaObject::invokeMethod(writer, "toggled"));
        QTRY_COMPARE(chatRowTitles(writer), QStringList{QStringLiteral("Draft")});
        QQuickItem *row = findItem(writer, QStringLiteral("sessionRow_Draft"));
        QTRY_VERIFY(row->isVisible());

        QVERIFY(QMetaObject::invokeMethod(writer, "toggled"));
        QTRY_VERIFY(!writer->property("isExpanded").toBool());
        // The same pointer as before the folding, so the row was kept and hidden rather than built
        // again.
        QCOMPARE(findItem(writer, QStringLiteral("sessionRow_Draft")), row);
        QVERIFY(!row->isVisible());
        QVERIFY(QMetaObject::invokeMethod(writer, "toggled"));
        QTRY_VERIFY(row->isVisible());
    }

    // The pinned group is made once a chat is pinned, holds it first of the
    // pinned ones, and takes it from the agent's list until it is unpinned;
    // with none pinned the sidebar holds no group.
    void pinnedGroupFollowsPins()
    {
        Host host;
        const ChatSession older = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Older"), 1);
        const ChatSession newer = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Newer"), 2);
        DashboardHarness::seed({older, newer});
        QVERIFY(host.build());
        QQuickItem *agent = nullptr;
        QTRY_VERIFY((agent = host.find(QStringLiteral("agentRow_main"))));
        // "Newer" has the higher minute and so comes first. No pin is involved yet, which makes
        // this the order the lists must return to at the end.
        QTRY_COMPARE(chatRowTitles(agent), (QStringList{"Newer", "Older"}));
        QVERIFY(!host.find(QStringLiteral("pinnedGroup")));

        host.harness.window.sessions->sessionList()->togglePinSession(older.id.toString());
        QQuickItem *pinned = nullptr;
        QTRY_VERIFY((pinned = host.find(QStringLiteral("pinnedGroup"))));
        QTRY_VERIFY(pinned->isVisible());
        QTRY_COMPARE(chatRowTitles(pinned), QStringList{"Older"});
        // The pinned chat has moved, not been copied: its title is in the group and no longer
        // under the agent.
        QTRY_COMPARE(chatRowTitles(agent), QStringList{"Newer"});
        host.harness.window.sessions->sessionList()->togglePinSession(newer.id.toString());
        QTRY_COMPARE(chatRowTitles(pinned), (QStringList{"Newer", "Older"}));
        QTRY_VERIFY(chatRowTitles(agent).isEmpty());

        host.harness.window.sessions->sessionList()->togglePinSession(newer.id.toString());
        host.harness.window.sessions->sessionList()->togglePinSession(older.id.toString());
        // With the last pin gone the group must not be found at all, so hiding it would not be
        // enough.
        QTRY_VERIFY(!host.find(QStringLiteral("pinnedGroup")));
        QTRY_COMPARE(chatRowTitles(agent), (QStringList{"Newer", "Older"}));
    }

    // A chat row nobody pointed at has no buttons and no help; pointing makes
    // them, and they are kept, faded out and disabled, when the pointer leaves.
    // An armed delete shows the buttons without the pointer and keeps them.
    void chatRowButtonsAreMadeWhenFirstShownAndKept()
    {
        Host host;
        const ChatSession first = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("First"), 1);
        const ChatSession second = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Second"), 2);
        DashboardHarness::seed({first, second});
        QVERIFY(host.build());
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("sessionRow_First"))));
        QVERIFY(!findItem(row, QStringLiteral("pinButton")));
        QVERIFY(!findItem(row, QStringLiteral("sessionHelp")));

        QTest::mouseMove(&host.window, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
        QQuickItem *pin = nullptr;
        QTRY_VERIFY((pin = findItem(row, QStringLiteral("pinButton"))));
        QObject *help = findItem(row, QStringLiteral("sessionHelp"));
        QVERIFY(help);
        QVERIFY(!help->property("title").toString().isEmpty());
        // The buttons fade together through the item that holds them, so the opacity is read from
        // the parent. It is awaited because the fade takes time.
        QTRY_COMPARE(pin->parentItem()->opacity(), 1.0);

        // The lower left corner of the window, at (5, 898) when it is 900 high, away from the
        // rows.
        QTest::mouseMove(&host.window, QPoint(5, host.window.height() - 2));
        // Waits until the view state has noticed that the pointer left, so the checks below do not
        // run against the hovered state.
        QTRY_VERIFY(host.viewState.hoveredSessionId().isEmpty());
        QCOMPARE(findItem(row, QStringLiteral("pinButton")), pin);
        QTRY_COMPARE(pin->parentItem()->opacity(), 0.0);
        // An item at opacity 0 still takes clicks in Qt Quick. Being disabled is what keeps an
        // unseen button from being pressed.
        QVERIFY(!pin->parentItem()->isEnabled());

        QQuickItem *armed = host.find(QStringLiteral("sessionRow_Second"));
        QVERIFY(armed);
        QVERIFY(!findItem(armed, QStringLiteral("deleteButton")));
        // Arms the delete through the view state, by the id the row carries, while the pointer is
        // elsewhere. The filled trash symbol marks the armed state.
        host.viewState.armDelete(armed->property("sessionId").toString());
        QQuickItem *remove = nullptr;
        QTRY_VERIFY((remove = findItem(armed, QStringLiteral("deleteButton"))));
        QCOMPARE(remove->property("symbol").toString(), QStringLiteral("trash.fill"));
        host.viewState.clearSessionRowState();
        QTRY_COMPARE(remove->property("symbol").toString(), QStringLiteral("trash"));
        // Disarming changes the symbol and fades the button but keeps the same object, as with the
        // buttons made by hovering.
        QCOMPARE(findItem(armed, QStringLiteral("deleteButton")), remove);
        QTRY_COMPARE(remove->parentItem()->opacity(), 0.0);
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
        // The order fixes the positions used below: 0 rename, 1 pin, 2 export, 3 the gap, 4
        // archive, 5 delete. Adding an entry shifts the numbers given to trigger() here and in the
        // export test.
        const QStringList unpinnedItems{I18n::t("dashboard.session.action.rename"), I18n::t("dashboard.session.action.pin"),
                                        I18n::t("dashboard.session.action.export"), QString(),
                                        I18n::t("dashboard.session.action.archive"), I18n::t("common.action.delete")};
        QCOMPARE(menuTexts(menu), unpinnedItems);
        trigger(menu, 1);
        QTRY_COMPARE(host.harness.nav().pinnedSessions().size(), 1);
        QCOMPARE(host.harness.nav().pinnedSessions().first().id, second.id);
        // trigger() only emits the item's signal, so the test closes the menu itself and waits
        // until it is gone before opening it again.
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        // A pinned chat's menu offers to unpin it.
        QVERIFY(QMetaObject::invokeMethod(menu, "show", Q_ARG(QVariant, second.id.toString(QUuid::WithoutBraces)),
                                          Q_ARG(QVariant, QStringLiteral("Second")), Q_ARG(QVariant, true),
                                          Q_ARG(QVariant, false)));
        QTRY_VERIFY(menu->property("opened").toBool());
        // show() was called with the pinned chat's id, its title and true, and position 1 must now
        // offer the opposite action.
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
        // The chat is still stored after Delete was chosen, since the row has only been armed.
        QVERIFY(DashboardHarness::onDisk(first.id).has_value());
        // Two rows have used the menu by now, yet one object with that name exists.
        QCOMPARE(host.view->findChildren<QObject *>(QStringLiteral("sessionRowMenu")).size(), 1);
    }

    // Return, Enter and Space open the row that has the keyboard's focus, not
    // another of the list; another key opens nothing.
    void aFocusedRowOpensItsChatFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("return") << int(Qt::Key_Return) << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("space") << int(Qt::Key_Space) << true;
        QTest::newRow("another key") << int(Qt::Key_A) << false;
    }

    void aFocusedRowOpensItsChatFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, opens);
        Host host;
        const ChatSession first = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("First"), 1);
        const ChatSession second = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Second"), 2);
        DashboardHarness::seed({first, second});
        QVERIFY(host.build());
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("sessionRow_First"))));
        // Starts from another page, so that opening a chat has a visible effect: the tab changes
        // to Chat.
        host.harness.vm().selectTab(DashboardTab::Skills);
        const QUuid before = host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid());
        // If the row's chat were already selected, the final comparison would hold without the key
        // doing anything.
        QVERIFY(before != first.id);
        row->forceActiveFocus();
        QTRY_VERIFY(row->hasActiveFocus());

        QTest::keyClick(&host.window, Qt::Key(key));
        if (opens) {
            QTRY_COMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
            QCOMPARE(host.harness.window.sessions->selectedSessionId(QStringLiteral("main")), std::optional(first.id));
        } else {
            // Lets pending events run before checking that nothing changed. A QTRY macro would be
            // no use here, because it would pass at once on the unchanged state.
            QCoreApplication::processEvents();
            QCOMPARE(host.harness.vm().selectedTab(), DashboardTab::Skills);
            QCOMPARE(host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid()), before);
        }
    }

    // The sidebar's first frame builds none of its menus, dialogs, cards or
    // sheet; each is made when first asked for and shows at once.
    void eachOverlayIsMadeWhenFirstAskedFor_data()
    {
        // The second column names the property that tells whether the overlay shows, as it
        // differs: isOpen, opened or visible.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownProperty");
        QTest::newRow("chat search") << QStringLiteral("globalSessionSearchOverlay") << QStringLiteral("isOpen");
        QTest::newRow("new agent sheet") << QStringLiteral("createAgentSheet") << QStringLiteral("opened");
        QTest::newRow("rename card") << QStringLiteral("renameCard") << QStringLiteral("visible");
        QTest::newRow("agent removal") << QStringLiteral("removeAgentDialog") << QStringLiteral("opened");
        QTest::newRow("list filter") << QStringLiteral("sessionFilterMenu") << QStringLiteral("opened");
    }

    void eachOverlayIsMadeWhenFirstAskedFor()
    {
        QFETCH(QString, name);
        QFETCH(QString, shownProperty);
        Host host;
        const ChatSession chat = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Plans"), 1);
        DashboardHarness::seed({chat});
        QVERIFY(host.build());
        QTRY_VERIFY(host.find(QStringLiteral("sessionRow_Plans")));
        QVERIFY(!host.view->findChild<QObject *>(name));

        QObject *actions = host.view->property("actions").value<QObject *>();
        // Each overlay is asked for in the way the sidebar itself would be asked: three through
        // the actions, the agent removal by setting an id in the view state, the filter menu by a
        // click on its button.
        if (name == QStringLiteral("globalSessionSearchOverlay")) {
            QVERIFY(QMetaObject::invokeMethod(actions, "openGlobalSessionSearch"));
        } else if (name == QStringLiteral("createAgentSheet")) {
            QVERIFY(QMetaObject::invokeMethod(actions, "requestCreateAgent"));
        } else if (name == QStringLiteral("renameCard")) {
            QVERIFY(QMetaObject::invokeMethod(actions, "requestRenameSession",
                                              Q_ARG(QString, chat.id.toString(QUuid::WithoutBraces)),
                                              Q_ARG(QString, QStringLiteral("Plans"))));
        } else if (name == QStringLiteral("removeAgentDialog")) {
            // Setting the agent's id is the whole request; the dialog must appear because the
            // property is no longer empty.
            host.view->property("viewState").value<QObject *>()->setProperty("deleteAgentConfirmId", QStringLiteral("main"));
        } else {
            QTest::mouseClick(&host.window, Qt::LeftButton, {},
                              host.find(QStringLiteral("filterButton"))->mapToScene(QPointF(4, 4)).toPoint());
        }
        // Searched once and without waiting, so the overlay must already exist when the request
        // returns. Only its showing is awaited.
        QObject *shown = host.view->findChild<QObject *>(name);
        QVERIFY(shown);
        QTRY_VERIFY(shown->property(qPrintable(shownProperty)).toBool());
    }

    // The new-agent card takes the window's width less 64, between 360 and
    // 460, and a click beside it closes it.
    void theCreateAgentCardFitsTheWindowAndClosesOnAClickBeside_data()
    {
        // Traced through: 400 - 64 = 336 is raised to 360, 480 - 64 = 416 lies within the bounds
        // and is kept, and 900 - 64 = 836 is cut to 460.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("cardWidth");
        QTest::newRow("narrow window") << 400 << 360.0;
        QTest::newRow("between") << 480 << 416.0;
        QTest::newRow("wide window") << 900 << 460.0;
    }

    void theCreateAgentCardFitsTheWindowAndClosesOnAClickBeside()
    {
        QFETCH(int, windowWidth);
        QFETCH(double, cardWidth);
        Host host;
        QVERIFY(host.build());
        host.window.resize(windowWidth, 900);
        // build() leaves the window 280 wide. The new width must have reached the content item
        // before the card is opened, or the card could be measured against the old one.
        QTRY_COMPARE(host.window.contentItem()->width(), double(windowWidth));
        QVERIFY(QMetaObject::invokeMethod(host.view->property("actions").value<QObject *>(), "requestCreateAgent"));
        QObject *sheet = host.view->findChild<QObject *>(QStringLiteral("createAgentSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("width").toDouble(), cardWidth);

        QTest::mouseClick(&host.window, Qt::LeftButton, {}, QPoint(4, 4));
        // A popup's opened turns false when it starts to close, while visible stays true until the
        // closing is done, so this waits for the end.
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    // The new-agent card: corner radius 18 and a faint outline in the primary
    // colour, fainter in light than in dark.
    void theCreateAgentCardFollowsTheAppearance_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<double>("outlineOpacity");
        QTest::newRow("light") << QStringLiteral("light") << 0.06;
        QTest::newRow("dark") << QStringLiteral("dark") << 0.10;
    }

    void theCreateAgentCardFollowsTheAppearance()
    {
        QFETCH(QString, appearance);
        QFETCH(double, outlineOpacity);
        AppAppearance *colours = AppAppearance::shared();
        const QString before = colours->appearance();
        // The appearance is shared by the whole process, so the earlier one is put back even when
        // a check returns early.
        const auto restore = qScopeGuard([&] { colours->setAppearance(before); });
        colours->setAppearance(appearance);
        Host host;
        QVERIFY(host.build());
        QVERIFY(QMetaObject::invokeMethod(host.view->property("actions").value<QObject *>(), "requestCreateAgent"));
        QObject *sheet = host.view->findChild<QObject *>(QStringLiteral("createAgentSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *background = sheet->property("background").value<QQuickItem *>();
        QVERIFY(background);
        QQuickItem *card = findItem(background, QStringLiteral("createAgentCard"));
        QVERIFY(card);
        QCOMPARE(card->property("radius").toDouble(), 18.0);
        // border is a grouped property, reached as an object of its own before its colour can be
        // read.
        const QColor outline = card->property("border").value<QObject *>()->property("color").value<QColor>();
        // rgb() leaves the alpha out, so the colour and its faintness are checked apart.
        QCOMPARE(outline.rgb(), colours->primaryColor().rgb());
        // The tolerance allows for rounding of the alpha. Light and dark differ by 0.04, four
        // times as much, so one cannot pass for the other.
        QVERIFY(qAbs(outline.alphaF() - outlineOpacity) < 0.01);
    }

    // The export dialog is made from its file only when a chat's menu asks
    // for it, proposes the chat's file name, and writes the chat where the
    // user accepts it. (The test sends the answer itself rather than driving
    // Qt's own dialog.)
    void theExportDialogIsMadeWhenAChatAsksForIt()
    {
        Host host;
        const ChatSession chat = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Plans"), 1);
        DashboardHarness::seed({chat});
        QVERIFY(host.build());
        // The object with this name exists from the start and only holds the dialog: its dialog
        // property stays null until a chat asks for the export.
        QObject *opener = host.view->findChild<QObject *>(QStringLiteral("exportDialog"));
        QVERIFY(opener);
        QVERIFY(!opener->property("dialog").value<QObject *>());

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("sessionRow_Plans"))));
        rightClick(host.window, row);
        QObject *menu = nullptr;
        QTRY_VERIFY((menu = host.view->findChild<QObject *>(QStringLiteral("sessionRowMenu"))));
        QTRY_VERIFY(menu->property("opened").toBool());
        // Position 2 in the chat menu is the export.
        trigger(menu, 2);
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = opener->property("dialog").value<QObject *>()));
        // Only the beginning of the proposed name is checked, so a suffix or an extension may
        // follow the title.
        QVERIFY(dialog->property("selectedFile").toUrl().fileName().startsWith(QStringLiteral("Plans")));

        const QString target = host.harness.home.filePath(QStringLiteral("plans-export.md"));
        // The target is set before accepted is emitted, as the user's choice would be, because the
        // file must land at the path the dialog holds at that moment.
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(target));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
        QTRY_VERIFY(QFile::exists(target));
    }

    // Each navigation row opens its page, the Automation row the scheduled jobs.
    void navigationRowsSelectTheirPages_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("skills") << int(DashboardTab::Skills);
        QTest::newRow("plugins") << int(DashboardTab::Plugins);
        QTest::newRow("automation") << int(DashboardTab::TasksLogs);
        QTest::newRow("agents market") << int(DashboardTab::Market);
    }

    void navigationRowsSelectTheirPages()
    {
        QFETCH(int, tab);
        Host host;
        QVERIFY(host.build());
        QQuickItem *row = nullptr;
        // Navigation rows are named after the number of their tab, so the tab in the data row both
        // finds the row and tells which page must open.
        QTRY_VERIFY((row = host.find(QStringLiteral("navRow_") + QString::number(tab))));
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QTest::mouseClick(&host.window, Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(host.harness.vm().selectedTab(), DashboardTab(tab));
    }

    // The main agent cannot be removed: its menu holds the one row, no gap.
    void theMainAgentsMenuHasNoEmptyRow()
    {
        Host host;
        QVERIFY(host.build());
        QQuickItem *agent = nullptr;
        QTRY_VERIFY((agent = host.find(QStringLiteral("agentRow_main"))));
        rightClick(host.window, findItem(agent, QStringLiteral("rowHeader")));
        QObject *menu = nullptr;
        QTRY_VERIFY((menu = host.view->findChild<QObject *>(QStringLiteral("agentMenu_main"))));
        QTRY_VERIFY(menu->property("opened").toBool());
        const int count = menu->property("count").toInt();
        QStringList shown;
        for (int index = 0; index < count; ++index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            // An entry of height 0 takes no room in the menu and is left out. This is why
            // menuTexts() is not used here: it would list such an entry as well.
            if (item->height() > 0)
                shown.append(item->property("text").toString());
        }
        QCOMPARE(shown, QStringList{I18n::t("dashboard.agent.addWorkFolder")});
    }

    // The number badges name a key that works: Ctrl and the digit here.
    void theSearchCardsNumberKeysOpenTheirChats()
    {
        Host host;
        DashboardHarness::seed({DashboardHarness::session(QStringLiteral("main"), QStringLiteral("First plan"), 1),
                                DashboardHarness::session(QStringLiteral("main"), QStringLiteral("Second plan"), 2)});
        QVERIFY(host.build());
        QVERIFY(QMetaObject::invokeMethod(host.view->property("actions").value<QObject *>(), "openGlobalSessionSearch"));
        // Searched below the window's content item and not below the sidebar, so an overlay placed
        // over the whole window is found too.
        QObject *overlay = findItem(host.window.contentItem(), QStringLiteral("globalSessionSearchOverlay"));
        QVERIFY(overlay);
        QQuickItem *second = nullptr;
        // Result names count from 0 while the keys count from 1, so result_1 belongs to Ctrl+2.
        QTRY_VERIFY((second = findItem(host.window.contentItem(), QStringLiteral("result_1"))));
        QQuickItem *badge = findItem(second, QStringLiteral("resultShortcutBadge"));
        QVERIFY(badge);
        // The native form is compared, since the same shortcut is written differently from one
        // platform to another.
        QCOMPARE(badge->property("text").toString(), QKeySequence(QStringLiteral("Ctrl+2")).toString(QKeySequence::NativeText));

        host.harness.vm().selectTab(DashboardTab::Skills);
        // Read before the key is pressed, because the card closes with it and its rows may go.
        // Taking the id from the row also frees the test from assuming an order of the results.
        const QString chosen = second->property("sessionId").toString();
        QTest::keyClick(&host.window, Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
        QCOMPARE(host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid()), QUuid::fromString(chosen));
        QVERIFY(!overlay->property("isOpen").toBool());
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

        // A newly attached folder starts open. Toggling it once closes it, and the icon must
        // follow by switching its name.
        host.harness.window.projects->toggleCollapse(QStringLiteral("main"), projectId);
        QTRY_COMPARE(book->property("name").toString(), QStringLiteral("book.closed"));
        QVERIFY(book->property("isKnown").toBool());
    }

    // A row's hover actions are made at its first hover, and then work: the
    // folder's plus starts a chat in that folder, the agent's outside it.
    void theRowsHoverActionsAppearOnHoverAndStartChats()
    {
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        QVERIFY(!findItem(row, QStringLiteral("projectNewChatButton")));

        QQuickItem *header = findItem(row, QStringLiteral("rowHeader"));
        QTest::mouseMove(&host.window, header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = findItem(row, QStringLiteral("projectNewChatButton"))));
        QTRY_COMPARE(findItem(row, QStringLiteral("rowActions"))->opacity(), 1.0);

        // Leaves the chat page, so that the plus has to bring it back as well as start a chat.
        host.harness.vm().selectTab(DashboardTab::Skills);
        const QUuid before = host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid());
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_COMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
        QVERIFY(host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid()) != before);
        // The new chat must belong to the folder whose plus was clicked.
        QCOMPARE(host.harness.window.sessions->activeProjectIdByAgent(QStringLiteral("main")), std::optional(projectId));

        // The agent's own plus starts a chat outside the folder.
        QQuickItem *agent = host.find(QStringLiteral("agentRow_main"));
        QQuickItem *agentHeader = findItem(agent, QStringLiteral("rowHeader"));
        QTest::mouseMove(&host.window,
                         agentHeader->mapToScene(QPointF(agentHeader->width() / 2, agentHeader->height() / 2)).toPoint());
        QQuickItem *agentActions = nullptr;
        // Here the actions are reached through the item property of rowActions, which is null
        // until the first hover makes them.
        QTRY_VERIFY((agentActions = qobject_cast<QQuickItem *>(
                         findItem(agentHeader, QStringLiteral("rowActions"))->property("item").value<QObject *>())));
        const QList<QQuickItem *> buttons = agentActions->childItems();
        // Two buttons are expected, and the last is the plus. Adding or reordering buttons means
        // changing the click below.
        QCOMPARE(buttons.size(), 2);
        QTRY_COMPARE(findItem(agentHeader, QStringLiteral("rowActions"))->opacity(), 1.0);
        const QUuid inFolder = host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid());
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          buttons.last()->mapToScene(QPointF(buttons.last()->width() / 2, buttons.last()->height() / 2)).toPoint());
        QTRY_VERIFY(host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid()) != inFolder);
        // No active project means that the chat was started outside any folder, although the one
        // before it was inside.
        QVERIFY(!host.harness.window.sessions->activeProjectIdByAgent(QStringLiteral("main")).has_value());
    }

    // The agent section's plus is made at the header's first hover, shows
    // only while hovered and keeps the filter button where it was.
    void theAgentHeadersNewAgentButtonComesOnHover()
    {
        Host host;
        QVERIFY(host.build());
        QQuickItem *header = nullptr;
        QTRY_VERIFY((header = host.find(QStringLiteral("agentSectionHeader"))));
        QQuickItem *filter = findItem(header, QStringLiteral("filterButton"));
        QVERIFY(filter);
        // Remembered before the plus exists, so that the later comparison shows whether its
        // arrival moved the filter button.
        const QPointF filterAt = filter->mapToScene(QPointF(0, 0));
        QVERIFY(!findItem(header, QStringLiteral("newAgentButton")));

        QTest::mouseMove(&host.window, header->mapToScene(QPointF(8, header->height() / 2)).toPoint());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = findItem(header, QStringLiteral("newAgentButton"))));
        QTRY_COMPARE(button->opacity(), 1.0);
        QVERIFY(button->isEnabled());
        QCOMPARE(filter->mapToScene(QPointF(0, 0)), filterAt);

        // Listens on the actions, so the click must pass through them and not open a sheet on its
        // own.
        QSignalSpy asked(&host.actions, &DashboardSidebarActions::createAgentRequested);
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_COMPARE(asked.count(), 1);

        // A point near the bottom of the 280 by 900 window, well away from the header.
        QTest::mouseMove(&host.window, QPoint(140, 880));
        QTRY_COMPARE(button->opacity(), 0.0);
        QVERIFY(!button->isEnabled());
        // The button is faded and disabled but still the same object, so the next hover has
        // nothing to make.
        QCOMPARE(findItem(header, QStringLiteral("newAgentButton")), button);
    }

    // New chat first, then reveal, then the removal, which happens at once.
    void theFolderMenuStartsAChatOrRemovesTheProject()
    {
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        QObject *menu = openFolderMenu(host, row);
        QVERIFY(menu);
        QCOMPARE(menuTexts(menu), QStringList({I18n::t("workspace.project.newChat"), I18n::t("workspace.project.revealInFinder"),
                                               QString(), I18n::t("workspace.project.removeFromAgent")}));
        // Both sides of the comparison above go through I18n::t, so a key without a text could
        // match itself. This makes sure that a real text came back.
        QVERIFY(!I18n::t("workspace.project.newChat").startsWith(QStringLiteral("workspace.")));

        host.harness.vm().selectTab(DashboardTab::Skills);
        const QUuid before = host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid());
        trigger(menu, 0);
        QCOMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
        QVERIFY(host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value_or(QUuid()) != before);
        QCOMPARE(host.harness.window.sessions->activeProjectIdByAgent(QStringLiteral("main")), std::optional(projectId));

        // Position 3 is the removal, after the gap at 2. The chat started from the menu has no
        // messages, and the binding is gone right after the signal, with no question asked.
        trigger(menu, 3);
        QVERIFY(host.harness.nav().projectBindingsByAgent().value(QStringLiteral("main")).isEmpty());
        // The navigation changes at once, while the row may take a moment longer to leave the
        // sidebar.
        QTRY_VERIFY(!host.find(QStringLiteral("projectFolderRow_") + projectId));
    }

    // Attaching writes the project's manifest; removing a project whose chats
    // would go asks first, then deletes only that agent's chats in it.
    void removingAProjectWithChatsAsksFirst()
    {
        // Confirming used to re-enter the dialog's visible binding.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QTRY_VERIFY(QFile::exists(host.harness.home.filePath(
            QStringLiteral(".local/share/Quorvax/ProjectIndexes/%1/manifest.json").arg(projectId))));
        // Attaching leaves a chat selected for the agent. Its id is kept to tell later whether
        // this very chat was deleted.
        const QUuid mainChat = host.harness.window.sessions->selectedSessionId(QStringLiteral("main")).value();
        host.harness.chat().setMessages(QStringLiteral("main"), {DashboardHarness::user(QStringLiteral("in the project"))});
        // The same folder is attached to a second agent, so one project has two bindings, each
        // with its own chat. The removal below must touch only the first.
        host.harness.window.projects->attach(host.harness.home.filePath(QStringLiteral("code/site")), QStringLiteral("writer"));
        const QUuid writerChat = host.harness.window.sessions->selectedSessionId(QStringLiteral("writer")).value();
        host.harness.chat().setMessages(QStringLiteral("writer"), {DashboardHarness::user(QStringLiteral("mine"))});
        // Has the chats written to disk now, as before a sleep. The checks on stored files further
        // down need both chats to be there.
        host.harness.window.sleepMonitor->willSleep();
        QVERIFY(DashboardHarness::onDisk(mainChat) && DashboardHarness::onDisk(writerChat));

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        trigger(openFolderMenu(host, row), 3);
        QObject *dialog = host.view->findChild<QObject *>(QStringLiteral("removeProjectDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // While the dialog waits for an answer nothing may have changed: the binding and the
        // stored chat are both still there.
        QCOMPARE(host.harness.nav().projectBindingsByAgent().value(QStringLiteral("main")).size(), 1);
        QVERIFY(DashboardHarness::onDisk(mainChat));

        // The dialog's buttons belong to its footer, so the search starts from that item.
        QQuickItem *confirm = findItem(dialog->property("footer").value<QQuickItem *>(), QStringLiteral("confirmRemoveProject"));
        QVERIFY(confirm);
        QVERIFY(QMetaObject::invokeMethod(confirm, "clicked"));
        // Compared without waiting: confirming must drop the binding and delete the chat before
        // the signal returns.
        QVERIFY(host.harness.nav().projectBindingsByAgent().value(QStringLiteral("main")).isEmpty());
        QVERIFY(!DashboardHarness::onDisk(mainChat));
        QVERIFY(DashboardHarness::onDisk(writerChat));
        QCOMPARE(host.harness.nav().projectBindingsByAgent().value(QStringLiteral("writer")).size(), 1);
    }
};

QTEST_MAIN(tst_SidebarView)
#include "tst_SidebarView.moc"
