#include "PageAreaHost.h"

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/DashboardPageViews.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Workspace/Inspector/InspectorBus.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Localization/I18n.h"
#include "QuickItemSearch.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The page host as the window builds it: switching the selected tab shows that
// page over the chat page, which stays built with what was typed in it.
class tst_DashboardTabHost : public QObject
{
    Q_OBJECT

private:
    struct Host : PageAreaHost
    {
        QQuickItem *page() const { return find("tabPlaceholderPage"); }

        // The selected chat gets a question and its answer.
        void showMessages()
        {
            harness.chat().setMessages(harness.nav().selectedAgentId(),
                                       {DashboardHarness::user(QStringLiteral("hello")),
                                        DashboardHarness::reply(QStringLiteral("hi"))});
        }
    };

    // The QML plugins of the modules the process has loaded so far.
    static QStringList loadedModulePlugins()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        const QString mapped = QString::fromUtf8(maps.readAll());
        QStringList loaded;
        for (const char *plugin : {"libqtwebenginequickplugin", "libquickmultimediaplugin", "libpdfquickplugin"}) {
            if (mapped.contains(QLatin1String(plugin)))
                loaded << QLatin1String(plugin);
        }
        return loaded;
    }

private Q_SLOTS:
    // First: a module, once loaded, stays loaded in the process. The page area
    // with an empty chat loads the web view, multimedia and PDF modules only
    // when an answer, a player or a preview asks for them.
    void thePageAreaLoadsNoWebMediaOrPdfModuleUntilOneIsShown()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.window.windowState->setShowCollabPanel(true);
        QVERIFY(host.find("collabWindowView"));
        QCOMPARE(loadedModulePlugins(), QStringList());
    }

    void switchingTabsShowsThePageAndKeepsTheChat_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pageName"); // empty: the chat page shows

        QTest::newRow("skills") << int(DashboardTab::Skills) << "skillsTabView";
        QTest::newRow("market") << int(DashboardTab::Market) << "marketplacePage";
    }

    void switchingTabsShowsThePageAndKeepsTheChat()
    {
        QFETCH(int, tab);
        QFETCH(QString, pageName);
        Host host;
        QVERIFY(host.build());
        QQuickItem *chat = host.find("chatPage");
        QVERIFY(chat);
        QObject *draft = host.find("composerEditor");
        QVERIFY(draft);
        draft->setProperty("text", QStringLiteral("half-written question"));
        QVERIFY(!host.page());

        host.harness.vm().selectTab(DashboardTab(tab));

        const bool chatShows = pageName.isEmpty();
        QCOMPARE(chat->opacity(), chatShows ? 1.0 : 0.0);
        QCOMPARE(chat->isEnabled(), chatShows);
        if (!chatShows)
            QVERIFY(host.find(qPrintable(pageName)));

        host.harness.vm().selectTab(DashboardTab::Chat);
        QTRY_VERIFY(!host.page());
        QCOMPARE(host.find("chatPage"), chat);
        QCOMPARE(chat->opacity(), 1.0);
        QCOMPARE(draft->property("text").toString(), QStringLiteral("half-written question"));
    }

    // The Configuration tab is the settings shell, its back button the way to the chat.
    void configurationAndModelsTabsShowTheirSettingsPages()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::Models);
        QTRY_VERIFY(host.find("modelsTabView"));
        host.harness.vm().selectTab(DashboardTab::Config);
        QQuickItem *shell = nullptr;
        QTRY_VERIFY((shell = host.find("settingsShellView")));
        QCOMPARE(shell->property("selectedSection").toInt(), 0); // the profile page first
        QMetaObject::invokeMethod(shell, "backToApp");
        QCOMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
    }

    void statusAndLogsTabsShowTheirPages()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::Status);
        QTRY_VERIFY(host.find("statusTabView"));
        QVERIFY(host.find("serviceStatusCard"));
        host.harness.vm().selectTab(DashboardTab::Logs);
        QTRY_VERIFY(host.find("logsTabView"));
        QVERIFY(!host.find("statusTabView"));
        QVERIFY(host.harness.pages->logsPage()->logRefreshTimer());
        host.harness.vm().selectTab(DashboardTab::Chat);
        QTRY_VERIFY(!host.find("logsTabView"));
        QTRY_VERIFY(!host.harness.pages->logsPage()->logRefreshTimer());
    }

    // The sidebar's Automation row shows the scheduled jobs.
    void theAutomationTabShowsTheScheduledJobs()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::TasksLogs);
        QTRY_VERIFY(host.find("cronTabView"));
        QVERIFY(!host.page());
        host.harness.vm().selectTab(DashboardTab::Chat);
        QTRY_VERIFY(!host.find("cronTabView"));
    }

    // The settings window's Channels page is the same view.
    void theChannelsTabShowsTheChannelsPage()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::Channels);
        QTRY_VERIFY(host.find("channelsTabView"));
        QVERIFY(!host.page());
        QCOMPARE(DashboardTabs::sharedSettingsSection(DashboardTab::Channels), SettingsPageSection::Channels);
    }

    void thePersonaTabShowsItsPage()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::Persona);
        QTRY_VERIFY(host.find("personaPage"));
        QVERIFY(host.find("identityCard"));
    }

    void anotherTabMakesAFreshPage()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::Skills);
        QPointer<QQuickItem> skills = host.find("skillsTabView");
        QVERIFY(skills);

        host.harness.vm().selectTab(DashboardTab::Status);
        QTRY_VERIFY(!skills);
        QVERIFY(host.find("statusTabView"));
    }

    // Each visit of the plugins page starts it afresh: Recommend, no search.
    void thePluginsTabShowsItsPageAfreshOnEachVisit()
    {
        Host host;
        QVERIFY(host.build());
        host.harness.vm().selectTab(DashboardTab::Plugins);
        QTRY_VERIFY(host.find("pluginsTabView"));
        QVERIFY(!host.page());
        PluginsPageViewModel *page = host.harness.pages->pluginsPage();
        QPointer<PluginListViewModel> firstList = page->model();
        page->setSearchText(QStringLiteral("memo"));
        page->setDisplayMode(CatalogDisplayMode::Installed);

        host.harness.vm().selectTab(DashboardTab::Chat);
        QTRY_VERIFY(!host.find("pluginsTabView"));
        host.harness.vm().selectTab(DashboardTab::Plugins);
        QTRY_VERIFY(host.find("pluginsTabView"));
        QCOMPARE(page->searchText(), QString());
        QCOMPARE(page->displayMode(), CatalogDisplayMode::Recommend);
        QVERIFY(page->model() != firstList);
    }

    // A rewound message comes back as the composer's whole draft, and the composer has the focus.
    void aPrefillReplacesTheDraftAndFocusesTheComposer()
    {
        Host host;
        QVERIFY(host.build());
        ChatComposerDraft *draft = host.harness.window.composer->draft();
        draft->setAttachedFiles({QUrl::fromLocalFile(host.harness.home.filePath("notes.txt"))});
        draft->recordHistory(QStringLiteral("an earlier question"));
        QVERIFY(draft->history().recallOlder(QString()));
        QQuickItem *editor = host.find("composerEditor");
        QVERIFY(editor && !editor->hasActiveFocus());

        host.harness.window.rewind->setComposerPrefill(QStringLiteral("the rewound question"));
        QCOMPARE(draft->inputText(), QStringLiteral("the rewound question"));
        QVERIFY(draft->attachedFiles().isEmpty());
        QCOMPARE(draft->history().index(), -1);
        QCOMPARE(host.harness.window.rewind->composerPrefill(), QString());
        QTRY_VERIFY(editor->hasActiveFocus());
    }

    void theComposerGetsTheFocusBackWhenInlineEditingEnds()
    {
        Host host;
        QVERIFY(host.build());
        host.showMessages();
        QQuickItem *timeline = host.find("chatTimeline");
        QQuickItem *composer = host.find("chatComposer");
        QVERIFY(timeline && composer);
        QQuickItem *editor = findItem(composer, QLatin1String("composerEditor"));
        QVERIFY(editor && !editor->hasActiveFocus());

        QMetaObject::invokeMethod(timeline, "inlineEditingChanged", Q_ARG(bool, true));
        QMetaObject::invokeMethod(timeline, "inlineEditingChanged", Q_ARG(bool, false));
        QTRY_VERIFY(editor->hasActiveFocus());
    }

    // The timeline offers the messages above its tail and shows them when asked.
    void earlierMessagesShowWhenAskedFor()
    {
        QList<ChatMessage> messages;
        for (int i = 0; i < 31; ++i)
            messages.append(DashboardHarness::user(QString::number(i)));
        Host host;
        DashboardHarness::seed({DashboardHarness::session("main", "Long", 1, messages)});
        QVERIFY(host.build());
        QTRY_VERIFY(host.find("chatTimeline"));
        QQuickItem *timeline = host.find("chatTimeline");
        QQuickItem *button = host.find("loadEarlierButton");
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());

        QMetaObject::invokeMethod(timeline, "loadEarlierRequested");
        QCOMPARE(host.harness.window.chatTimeline->hiddenEarlierCount(), 0);
        QTRY_VERIFY(!button->isVisible());
    }

    // The alert is made at the first failed rewind; closing it clears the
    // error, and the next failure shows it again.
    void aFailedRewindShowsTheAlertEachTime()
    {
        Host host;
        QVERIFY(host.build());
        QVERIFY(!host.view->findChild<QObject *>(QStringLiteral("rewindFailedAlert")));

        for (const QString &error : {QStringLiteral("the transcript moved on"), QStringLiteral("the core is gone")}) {
            host.harness.window.rewind->setError(error);
            QObject *alert = host.view->findChild<QObject *>(QStringLiteral("rewindFailedAlert"));
            QVERIFY(alert);
            QTRY_VERIFY(alert->property("opened").toBool());
            QMetaObject::invokeMethod(alert, "close");
            QTRY_COMPARE(host.harness.window.rewind->error(), QString());
        }
    }

    void billingWithoutAMembershipAsksToSignIn()
    {
        Host host;
        QVERIFY(host.build());
        QVERIFY(!host.harness.window.accounts->membership());
        host.harness.vm().selectTab(DashboardTab::Billing);
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = host.find("billingLoginRequired")));
        const QString shown = text->property("text").toString();
        QCOMPARE(shown, I18n::t(QStringLiteral("billing.loginRequired")));
        QVERIFY(shown != QStringLiteral("billing.loginRequired")); // the tables have it
        QVERIFY(!host.page());
    }

    // The region is made the first time it shows, then kept, following the window state.
    void theCollaborationRegionFollowsTheWindowState()
    {
        Host host;
        QVERIFY(host.build());
        DashboardWindowState *state = host.harness.window.windowState;
        QVERIFY(!host.find("collabPanel"));

        state->setShowCollabPanel(true);
        QQuickItem *panel = host.find("collabPanel");
        QQuickItem *strip = host.find("collabCollapsedStrip");
        QVERIFY(panel && strip);
        QVERIFY(panel->isVisible());
        QVERIFY(!strip->isVisible());
        QTRY_COMPARE(panel->width(), 320.0);

        state->setCollabPanelCollapsed(true);
        QVERIFY(!panel->isVisible());
        QVERIFY(strip->isVisible());

        state->setShowCollabPanel(false);
        QVERIFY(!strip->isVisible());
        QCOMPARE(host.find("collabPanel"), panel);
    }

    // Once the engine exists the region hosts the panel, whose collapse and
    // close buttons act on the region.
    void theCollaborationRegionHostsThePanelOfTheEngine()
    {
        Host host;
        QVERIFY(host.build());
        DashboardWindowState *state = host.harness.window.windowState;
        state->setShowCollabPanel(true);
        QQuickItem *engineless = host.find("collabEngineless");
        QQuickItem *view = host.find("collabWindowView");
        QVERIFY(engineless && view);
        QVERIFY(engineless->isVisible());
        QVERIFY(!view->isVisible());

        host.harness.window.collab->getOrCreate();
        state->setShowCollabPanel(false);
        state->setShowCollabPanel(true);
        QVERIFY(view->isVisible());
        QVERIFY(!engineless->isVisible());

        CollabPanelViewModel *panel = host.harness.pages->collabPanel();
        QVERIFY(panel->canCollapse() && panel->canClose());
        panel->collapse();
        QVERIFY(state->collabPanelCollapsed());
        state->setCollabPanelCollapsed(false);
        panel->close();
        QVERIFY(!state->showCollabPanel());
    }

    // The page reads the chat's size through its model: the first messages
    // replace the greeting. The timeline and its composer are made with them,
    // then kept while the chat is empty again.
    void theGreetingGivesWayToTheTimelineOnceTheChatHasMessages()
    {
        Host host;
        QVERIFY(host.build());
        QQuickItem *greeting = host.find("chatGreeting");
        QVERIFY(greeting && greeting->isVisible());
        QVERIFY(!host.find("chatTimeline"));
        QVERIFY(!host.find("chatComposer"));

        host.showMessages();
        QPointer<QQuickItem> timeline = host.find("chatTimeline");
        QQuickItem *composer = host.find("chatComposer");
        QVERIFY(timeline && composer);
        QVERIFY(!greeting->isVisible());
        QVERIFY(timeline->isVisible() && composer->isVisible());

        host.harness.chat().setMessages(host.harness.nav().selectedAgentId(), {});
        QVERIFY(greeting->isVisible());
        QVERIFY(!timeline->isVisible() && !composer->isVisible());
        host.showMessages();
        QCOMPARE(host.find("chatTimeline"), timeline.data());
        QVERIFY(timeline->isVisible());
    }

    // A start whose index holds a chat with messages opens that chat: while it
    // is read the empty timeline makes no greeting, nor its composer.
    void aStartOnAChatWithMessagesMakesNoGreeting()
    {
        Host host;
        DashboardHarness::seed({DashboardHarness::session(QStringLiteral("main"), QStringLiteral("earlier"), 1)});
        DashboardViewModel &vm = host.harness.buildUnsettled();
        // Waited for off the event loop, which would restore the chats.
        host.harness.store().firstReadHoldsChatWithMessages().waitForFinished();
        QVERIFY(!host.harness.window.sessions->sessionsRestored());
        QVERIFY(host.showOver(vm));
        host.harness.settleStartUp();
        QQuickItem *timeline = nullptr;
        QTRY_VERIFY((timeline = host.find("chatTimeline")) && timeline->isVisible());
        QVERIFY(!host.find("chatGreeting"));
    }

    // A switch to another chat brings the timeline back to its newest messages.
    void aSwitchedChatOpensAtItsNewestMessages()
    {
        Host host;
        const ChatSession older = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("older"), 1);
        const ChatSession newer = DashboardHarness::session(QStringLiteral("main"), QStringLiteral("newer"), 2);
        DashboardHarness::seed({older, newer});
        QVERIFY(host.build());
        host.harness.window.sessions->switchSession(newer.id);
        QQuickItem *timeline = nullptr;
        QTRY_VERIFY((timeline = host.find("chatTimeline")) && timeline->isVisible());
        QMetaObject::invokeMethod(timeline, "detach");
        QVERIFY(!timeline->property("shouldFollowBottom").toBool());

        host.harness.window.sessions->switchSession(older.id);
        QTRY_COMPARE(QUuid::fromString(timeline->property("sessionId").toString()), older.id);
        QVERIFY(timeline->property("shouldFollowBottom").toBool());
    }

    // A user message asked for by the title chip goes to the chat's timeline; the request is then spent.
    void aJumpRequestIsHandedToTheTimelineAndCleared()
    {
        Host host;
        QVERIFY(host.build());
        DashboardWindowState *state = host.harness.window.windowState;
        state->setRequestedUserMessageJumpId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(state->requestedUserMessageJumpId(), QString());
    }

    // The terminal below the chat is the window's: it opens, sizes and closes through the window state.
    void theTerminalPanelFollowsTheWindowState()
    {
        Host host;
        QVERIFY(host.build());
        DashboardWindowState *state = host.harness.window.windowState;
        state->setTerminalHeight(200);
        state->setTerminalOpen(true);
        QQuickItem *terminal = host.find("shellTerminal");
        QQuickItem *close = host.find("terminalCloseButton");
        QVERIFY(terminal && close);
        QTRY_VERIFY(terminal->isVisible());
        QCOMPARE(terminal->property("workspacePath").toString(), state->terminalWorkspacePath());
        QTRY_COMPARE(terminal->height(), 200.0);

        QMetaObject::invokeMethod(close, "clicked");
        QVERIFY(!state->terminalOpen());
        QTRY_VERIFY(!terminal->isVisible());
    }

    // The panel slides in from the bottom edge and fades in, and leaves the
    // same way: slower when another agent's choice closes it.
    void theTerminalPanelSlidesInAndOut_data()
    {
        QTest::addColumn<bool>("byAgentChange");
        QTest::addColumn<int>("closingDuration");
        QTest::newRow("closed by its button") << false << 180;
        QTest::newRow("closed by another agent") << true << 250;
    }

    void theTerminalPanelSlidesInAndOut()
    {
        QFETCH(bool, byAgentChange);
        QFETCH(int, closingDuration);
        Host host;
        QVERIFY(host.build());
        DashboardWindowState *state = host.harness.window.windowState;
        QQuickItem *chat = host.find("chatPage");
        QQuickItem *slot = host.find("terminalSlot");
        QVERIFY(chat && slot);
        QCOMPARE(slot->height(), 0.0);
        QSignalSpy reveal(chat, SIGNAL(terminalRevealChanged()));

        state->setTerminalOpen(true);
        QTRY_COMPARE(chat->property("terminalReveal").toDouble(), 1.0);
        QCOMPARE(chat->property("terminalRevealDuration").toInt(), 180);
        // It eased in over several frames rather than appearing at once.
        QVERIFY(reveal.size() > 2);
        QQuickItem *panel = host.find("terminalPanelCard");
        QVERIFY(panel && panel->isVisible());
        QTRY_COMPARE(slot->height(), panel->height() + 16);

        reveal.clear();
        if (byAgentChange)
            host.harness.nav().setSelectedAgentId(QStringLiteral("writer"));
        else
            QMetaObject::invokeMethod(host.find("terminalCloseButton"), "clicked");
        QVERIFY(!state->terminalOpen());
        QTRY_VERIFY(chat->property("terminalReveal").toDouble() > 0.0
                    && chat->property("terminalReveal").toDouble() < 1.0);
        QCOMPARE(chat->property("terminalRevealDuration").toInt(), closingDuration);
        QVERIFY(panel->isVisible());
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(chat->property("terminalReveal").toDouble(), 0.0);
        QTRY_COMPARE(slot->height(), 0.0);
        QVERIFY(reveal.size() > 2);
    }

    // A click on a file chip under an answer previews the file in the inspector.
    void aFileChipUnderAnAnswerPreviewsItInTheInspector()
    {
        Host host;
        QVERIFY(host.build());
        DashboardWindowState *state = host.harness.window.windowState;
        QTRY_VERIFY(!state->workspaceRootPath().isEmpty());
        QDir().mkpath(state->workspaceRootPath());
        const QString file = QDir(state->workspaceRootPath()).filePath(QStringLiteral("notes.md"));
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("# notes") > 0);
        notes.close();
        QSignalSpy previews(state->inspectorBus(), &InspectorBus::qvxOpenWorkspaceFilePreview);
        host.harness.chat().setMessages(host.harness.nav().selectedAgentId(),
                                        {DashboardHarness::user(QStringLiteral("where is it?")),
                                         DashboardHarness::reply(QStringLiteral("Saved to ") + file + QStringLiteral(" for you."))});
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = findVisibleItem(qobject_cast<QQuickItem *>(host.view.get()), QStringLiteral("fileChip"))));
        QTRY_VERIFY(chip->width() > 0);
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        QTRY_COMPARE(previews.size(), 1);
        QCOMPARE(previews.first().first().value<QVXFilePreviewRequest>().path, file);
        // The column was closed: it opens for the file and closes with it.
        QVERIFY(previews.first().first().value<QVXFilePreviewRequest>().collapseOnClose);
        QVERIFY(state->inspector()->isOpening() || state->inspector()->isExpanded());
    }

    // Choosing another agent closes the terminal with the agent's settings;
    // opened again, the terminal starts in the new agent's workspace.
    void anotherAgentClosesTheTerminalAndTheAgentSettings()
    {
        Host host;
        QVERIFY(host.build());
        DashboardViewModel &vm = host.harness.vm();
        DashboardWindowState *state = host.harness.window.windowState;
        state->setTerminalOpen(true);
        vm.setAgentSettingsOpen(true);
        QQuickItem *terminal = host.find("shellTerminal");
        QVERIFY(terminal);
        QTRY_VERIFY(terminal->isVisible());
        const QString mainFolder = terminal->property("workspacePath").toString();

        host.harness.nav().setSelectedAgentId(QStringLiteral("writer"));
        QVERIFY(!state->terminalOpen());
        QVERIFY(!vm.agentSettingsOpen());
        QTRY_VERIFY(!terminal->isVisible());

        state->setTerminalOpen(true);
        QTRY_VERIFY(terminal->isVisible());
        QCOMPARE(terminal->property("workspacePath").toString(), state->terminalWorkspacePath());
        QVERIFY(terminal->property("workspacePath").toString() != mainFolder);
    }
};

QTEST_MAIN(tst_DashboardTabHost)
#include "tst_DashboardTabHost.moc"
