#pragma once

#include "PendingEvents.h"
#include "TestHome.h"

#include "App/Composition/DashboardComposition.h"
#include "App/Composition/DashboardWindowComposition.h"
#include "Core/Auth/AccountManagers.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Sessions/Transcripts/ChatRewind.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Status/Services/SessionsSummaryLoader.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Shared/Models/AppSettingsManager.h"

#include "Features/Dashboard/SystemSleepMonitor.h"

#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

// A dashboard over a temporary home, with its waits shortened. Files seeded
// before `build()` are what it finds at start-up.
struct DashboardHarness
{
    TestHome home;
    CommandExecutor executor;
    OrvaneService service{&executor};
    AppSettingsManager settings;
    DashboardWindow window;
    std::unique_ptr<DashboardViewModel> dashboard;
    DashboardPages *pages = nullptr;
    static inline ChatSessionStore *liveStore = nullptr;

    DashboardViewModel &build()
    {
        buildUnsettled();
        settleStartUp();
        return *dashboard;
    }

    // As at the window's start: the chats may not be restored yet.
    DashboardViewModel &buildUnsettled()
    {
        makeWindow();
        dashboard->setTimings({200, 120, 10, 0.01});
        liveStore = window.navigation->chatSessionStore();
        return *dashboard;
    }

    // The window's parts, the dashboard owned by the harness.
    void makeWindow()
    {
        window = makeDashboardWindow(&service, &settings, nullptr);
        dashboard.reset(window.dashboard);
    }

    // The chats restored from the store's index, the reactions the dashboard
    // queued while it was made, then the load of the selected chat they may have begun.
    void settleStartUp() const
    {
        if (!QTest::qWaitFor([this] { return window.sessions->sessionsRestored(); }))
            qWarning("the dashboard did not restore its chats");
        if (!PendingEvents::waitForQueuedCalls(dashboard.get()))
            qWarning("the dashboard's start-up reactions did not run");
        PendingEvents::runChains();
        if (!QTest::qWaitFor([this] { return window.chat->runtimeState()->loadingSessionIds().isEmpty(); }))
            qWarning("the selected chat did not load");
    }

    // The window's pages over the built dashboard, wired as the app wires
    // them (a test using them links the app layer); they go with the dashboard.
    DashboardPages &buildPages()
    {
        pages = makeDashboardPages(window, coreCommandOperations(window), nullptr, dashboard.get());
        return *pages;
    }

    // The settings form as the app wires it, made with the pages on first use.
    ProviderSettingsForm &form() { return *(pages ? *pages : buildPages()).settingsForm(); }

    ~DashboardHarness() { liveStore = nullptr; }

    DashboardViewModel &vm() { return *dashboard; }
    ChatSessionStore &store() { return *window.navigation->chatSessionStore(); }
    SessionNavigationState &nav() { return *window.navigation->state(); }
    ChatRuntimeState &chat() { return *window.chat->runtimeState(); }

    // The selected agent "main" with one chat in the index, open.
    ChatSessionMetadata openChat(const QString &title, const std::function<void(ChatSessionMetadata &)> &adjust = {})
    {
        ChatSessionMetadata meta;
        meta.id = QUuid::createUuid();
        meta.agentId = QStringLiteral("main");
        meta.title = title;
        if (adjust)
            adjust(meta);
        nav().setSelectedAgentId(QStringLiteral("main"));
        nav().setSessionsByAgent({{QStringLiteral("main"), {meta}}});
        nav().setSelectedSessionIdByAgent({{QStringLiteral("main"), meta.id}});
        return meta;
    }

    static ChatMessage message(ChatMessage::ChatRole role, const QString &content,
                               ChatMessage::TaskStatus status = ChatMessage::TaskStatus::completed)
    {
        ChatMessage result;
        result.id = QUuid::createUuid();
        result.role = role;
        result.content = content;
        result.taskStatus = status;
        return result;
    }
    static ChatMessage user(const QString &content) { return message(ChatMessage::ChatRole::user, content); }
    static ChatMessage reply(const QString &content) { return message(ChatMessage::ChatRole::assistant, content); }

    static ChatSession session(const QString &agentId, const QString &title, int minute,
                               QList<ChatMessage> messages = {user(QStringLiteral("hello")), reply(QStringLiteral("hi"))})
    {
        ChatSession result;
        result.id = QUuid::createUuid();
        result.agentId = agentId;
        result.title = title;
        result.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, minute, 0), Qt::UTC);
        result.updatedAt = result.createdAt;
        result.messages = std::move(messages);
        return result;
    }

    // Saves through a store of its own, as an earlier run of the app would have.
    static void seed(const QList<ChatSession> &sessions)
    {
        ChatSessionStore store;
        for (const ChatSession &s : sessions)
            store.saveSession(s);
        store.waitForPendingWrites();
    }

    // Reads the chat's file afresh, past every cache, once the dashboard's
    // store has written what it queued.
    static std::optional<ChatSession> onDisk(const QUuid &id)
    {
        if (liveStore)
            liveStore->waitForPendingWrites();
        ChatSessionStore store;
        return store.loadSession(id);
    }
};
