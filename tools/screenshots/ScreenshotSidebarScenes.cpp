/*
 * Fills the sidebar with agents, chats and project folders and brings it into the state that each
 * scene shows. seedSidebar puts the chats in the session store; presentSidebar calls it, builds a
 * sidebar of its own as a sheet over the dashboard, and triggers the one action that the scene
 * needs. The project scenes add folders and their chats before that step, relying on the second
 * seeding to leave stored chats alone. The shortcut panel scene uses the sidebar already in the
 * window instead. The coroutines that are registered reach the dashboard first and stop at the
 * first failed Result.
 */
#include "ScreenshotSidebarScenes.h"

#include "ScreenshotDashboardScenes.h"
#include "ScreenshotSceneRegistry.h"
#include "ScreenshotUpdateScenes.h"
#include "App/AppServices.h"
#include "App/Composition/DashboardWindowComposition.h"
#include "Core/Auth/AccountManagers.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Update/AppUpdater.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"
#include "Features/Dashboard/Sidebar/SidebarViewState.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QQuickItem>

#include <algorithm>

namespace ScreenshotSidebarScenes {

using Result = ScreenshotStage::Result;

namespace {

// Lists shows the sidebar as it is seeded; each other value makes presentSidebar invoke one action
// once the sheet exists.
enum class SidebarScene { Lists, Rename, Search, CreateAgent };

// Makes a chat whose age, length and text all follow from the arguments. The id is new on each
// call, so two chats with the same title are still different sessions.
ChatSession sidebarChat(const QString &agentId, const QString &title, qint64 minutesAgo, bool pinned = false)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = agentId;
    chat.title = title;
    // The age is counted back from now, so it is the same whenever the run takes place: 42 minutes
    // is 2520 seconds ago.
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    chat.isPinned = pinned;
    // The age also sets the number of messages, between 2 and 8, so the chats differ in length
    // without another argument. For 42 minutes the remainder is 0 and the chat gets 2; for 26
    // hours, 1560 minutes, it is 6 and the chat gets 8.
    for (qint64 i = 0; i < 2 + minutesAgo % 7; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        // Even positions are the user's, so each chat opens with a question and the roles
        // alternate.
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = title;
        chat.messages.append(message);
    }
    return chat;
}

} // namespace

// Can be called again on the same window: the agents are set anew, while chats are saved only into
// an empty store. Returns the id of the chat that the rename scene works on.
QString seedSidebar(const DashboardWindow &parts)
{
    // The agent ids are what the chats below refer to through agentId, so the two lists must use
    // the same spelling.
    parts.navigation->state()->setAvailableAgents({
        {QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
        {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}},
        {QStringLiteral("researcher"), QStringLiteral("Researcher"), {}, {}, {}, {}},
    });
    // The third argument is an age in minutes, written as a product for hours and days, and runs
    // from now to 12 days. The chat with an empty title is there for the sidebar's untitled row,
    // and the two pinned ones belong to different agents.
    const QList<ChatSession> chats{
        sidebarChat(QStringLiteral("main"), QStringLiteral("Q3 planning notes"), 0),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Release checklist"), 42, true),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Gateway restart loop"), 3 * 60),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Weekly report draft"), 26 * 60),
        sidebarChat(QStringLiteral("main"), {}, 3 * 24 * 60),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Trip itinerary for the spring offsite in Hangzhou"), 12 * 24 * 60),
        sidebarChat(QStringLiteral("writer"), QStringLiteral("Blog post: local agents"), 8, true),
        sidebarChat(QStringLiteral("writer"), QStringLiteral("Newsletter intro"), 5 * 24 * 60),
        sidebarChat(QStringLiteral("researcher"), QStringLiteral("Paper summary"), 2 * 24 * 60),
    };
    // Every screen starts with no stored chats; a screen that seeds twice keeps the first.
    if (parts.navigation->chatSessionStore()->index().isEmpty()) {
        for (const ChatSession &chat : chats)
            parts.navigation->chatSessionStore()->saveSession(chat);
    }
    // Saving can leave writes pending, so they are finished before the index is read and a session
    // is opened from it.
    parts.navigation->chatSessionStore()->waitForPendingWrites();
    const QList<ChatSessionMetadata> index = parts.navigation->chatSessionStore()->index();
    // Ids are looked up in the index by title and not taken from the chats above: on a second call
    // those have new ids that were never stored. An unknown title gives a null id.
    const auto titled = [&](const QString &title) {
        const auto found = std::find_if(index.cbegin(), index.cend(), [&](const ChatSessionMetadata &entry) { return entry.title == title; });
        return found == index.cend() ? QUuid() : found->id;
    };
    parts.sessions->switchSession(titled(QStringLiteral("Q3 planning notes")), QStringLiteral("main"));
    parts.dashboard->selectTab(DashboardTab::Chat);
    // QUuid writes its hex digits in lower case and in braces; the id leaves here in upper case
    // without them, the form handed to the rename request.
    return titled(QStringLiteral("Weekly report draft")).toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// The sidebar alone over the dashboard already shown.
QCoro::Task<Result> presentSidebar(ScreenshotStage &stage, SidebarScene scene)
{
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // After showSidebarProjects this is the second seeding. The store already has chats, so none
    // are added, but the call still finishes the pending writes of the project chats and opens the
    // main agent's first chat.
    const QString renamedId = seedSidebar(parts);
    // The dashboard keeps them, as the window's composition does, past the sheet's rows.
    auto *sidebarState = new DashboardSidebarState(dashboard);
    sidebarState->setSources(sidebarStateSources(parts));
    auto *sidebarActions = new DashboardSidebarActions(dashboard);
    sidebarActions->setTargets(sidebarActionTargets(parts));
    // The view state works on the two objects above, so it is made last, when both have their
    // sources and targets.
    auto *viewState = new SidebarViewState(sidebarState, sidebarActions, dashboard);
    // The map gives the view its properties by name, so the keys must match what SidebarView
    // declares. The height follows the parent and is 0 while there is none, which the last wait in
    // this method relies on.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "SidebarView { width: 280; height: parent ? parent.height : 0 }\n"),
                                       {{QStringLiteral("createAgentPage"), QVariant::fromValue(stage.app()->services()->dashboardWindow().createAgentSheet)},
                                        {QStringLiteral("sidebarState"), QVariant::fromValue(sidebarState)},
                                        {QStringLiteral("actions"), QVariant::fromValue(sidebarActions)},
                                        {QStringLiteral("viewState"), QVariant::fromValue(viewState)},
                                        {QStringLiteral("appUpdater"), QVariant::fromValue(stage.app()->appUpdater())}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // Read back from the sheet, so the requests below go to the object that this view is bound to
    // and not to the one behind the window's own sidebar.
    QObject *actions = (*sheet)->property("actions").value<QObject *>();
    // The title repeats the one in seedSidebar, where the id was found by it; change both
    // together.
    if (scene == SidebarScene::Rename)
        QMetaObject::invokeMethod(actions, "requestRenameSession", Q_ARG(QString, renamedId),
                                  Q_ARG(QString, QStringLiteral("Weekly report draft")));
    if (scene == SidebarScene::Search)
        QMetaObject::invokeMethod(actions, "openGlobalSessionSearch");
    if (scene == SidebarScene::CreateAgent)
        QMetaObject::invokeMethod(actions, "requestCreateAgent");
    QQuickItem *sheetItem = *sheet;
    // A height above 0 means that the sheet has its parent and the binding has been worked out.
    // Before that there would be nothing to capture.
    auto waiting = stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the sidebar to be laid out"));
    co_return co_await std::move(waiting);
}

// Kept apart from presentSidebar so that a scene can reach the dashboard, add its own data, and
// only then have the sidebar built.
QCoro::Task<Result> showSidebar(ScreenshotStage &stage, SidebarScene scene)
{
    const Result dashboardShown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    co_return co_await presentSidebar(stage, scene);
}

// The sidebar's gear row with its shortcut panel open over the stand-in's key.
QCoro::Task<Result> showSettingsShortcutPanel(ScreenshotStage &stage)
{
    const Result dashboardShown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    // This is the row in the dashboard's own sidebar, since the scene makes no sheet. It must be
    // present for the panel to have something to open over.
    QObject *gearRow = stage.window()->findChild<QObject *>(QStringLiteral("settingsRow"));
    if (!gearRow)
        co_return std::unexpected(QStringLiteral("the sidebar has no settings row"));
    // The panel is placed once, over the row where it is then: give the window its captured size first.
    QPointer<QQuickWindow> window = stage.window();
    window->setPosition(0, 0);
    window->resize(1440, 900);
    // Resizing a window is a request that the platform may carry out later, so the click waits
    // until the size has really changed.
    auto resized = stage.waitUntil([window] { return window && window->size() == QSize(1440, 900); },
                                   QStringLiteral("the window to take 1440×900"));
    const Result sized = co_await std::move(resized);
    if (!sized)
        co_return sized;
    // Invoked by name, which runs what is attached to the click without a mouse event or a pointer
    // position.
    QMetaObject::invokeMethod(gearRow, "clicked");
    MembershipManager *membership = stage.app()->services()->dashboardWindow().accounts->membership();
    auto waiting = stage.waitUntil(
        [window, membership] {
            // The panel is looked up anew on each check, as it may not exist until the click has
            // been handled. Billing must be there as well, or the panel would be captured without
            // its figures.
            const QObject *panel = window->findChild<QObject *>(QStringLiteral("settingsShortcutPanel"));
            return panel && panel->property("visible").toBool() && membership && !membership->keysBilling().isEmpty();
        },
        QStringLiteral("the settings shortcut panel to open with the account's billing"));
    co_return co_await std::move(waiting);
}

// Asks to remove the project from its agent, as its folder row's menu does
// (the sidebar's one folder menu is made only at a right click).
Result askProjectRemoval(ScreenshotStage &stage, const QString &projectId)
{
    // The row's object name ends in the project's id, so the id has to be a key of projectsById
    // and not the folder name. invokeMethod returns false when the row has no such function, so
    // that case and a missing row give the same error.
    QQuickItem *row = ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("projectFolderRow_") + projectId);
    if (!row || !QMetaObject::invokeMethod(row, "removeFromAgent"))
        return std::unexpected(QStringLiteral("no remove action on the project's folder row"));
    return {};
}

// Two project folders under the main agent, one open with its chats and one
// folded, and the header offering a newer version from the stand-in feed; or
// the question before the open one and its chats are removed.
QCoro::Task<Result> showSidebarProjects(ScreenshotStage &stage, bool asksRemoval)
{
    const Result dashboardShown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    // The feed must be up before the updater asks it. The check is then awaited to its end, so the
    // newer version is known by the time the sidebar's header is built.
    auto serving = ScreenshotUpdateScenes::serveUpdateFeed(ScreenshotUpdateScenes::Scene::Available);
    const Result served = co_await serving;
    if (!served)
        co_return served;
    auto checking = stage.app()->appUpdater()->checkLatestVersion(false);
    co_await std::move(checking);
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // Seeded before the folders are attached, so the agent they go under is already in the list.
    // The returned id is of no use in this scene.
    seedSidebar(parts);
    const QString main = QStringLiteral("main");
    for (const QString &name : {QStringLiteral("zorvath-site"), QStringLiteral("quarterly-report")}) {
        // The folders are really created, under the home directory that HomeDirectory gives, so
        // that attach receives paths that exist. mkpath also succeeds when the folder is already
        // there.
        const QString folder = HomeDirectory::filePath(QStringLiteral("Projects/") + name);
        QDir().mkpath(folder);
        parts.projects->attach(folder, main);
    }
    // The project ids aren't known from attach, so they are found through the display name, which
    // is the folder's name. This is a copy, so folding a project inside the loop doesn't disturb
    // the iteration.
    const auto projects = parts.navigation->state()->projectsById();
    QString siteId;
    for (auto project = projects.cbegin(); project != projects.cend(); ++project) {
        if (project->displayName != QStringLiteral("zorvath-site")) {
            // This flips the folded state and doesn't set it, so it must run once for each
            // project. Only the one left open gets chats.
            parts.projects->toggleCollapse(main, project.key());
            continue;
        }
        siteId = project.key();
        for (const auto &[title, minutesAgo] : {std::pair{QStringLiteral("Landing page copy"), 5},
                                                std::pair{QStringLiteral("Fix the broken links"), 90}}) {
            // The project id is set before saving, because it is what places the chat under the
            // folder. The ages of 5 and 90 minutes give 7 and 8 messages.
            ChatSession chat = sidebarChat(main, title, minutesAgo);
            chat.projectId = project.key();
            parts.navigation->chatSessionStore()->saveSession(chat);
        }
    }
    // The project chats went straight into the store, so the session list kept for the view is
    // rebuilt before a sidebar is made from it.
    parts.sessions->rebuildSessionsMirror();
    const Result presented = co_await presentSidebar(stage, SidebarScene::Lists);
    if (!presented || !asksRemoval)
        co_return presented;
    // Asked only after the sidebar has been laid out, since the request goes through the folder's
    // row and that has to exist first.
    co_return askProjectRemoval(stage, siteId);
}

} // namespace

// Two pairs of strings and a lambda are easy to mix up here: the short name comes first, then the
// description, then the coroutine that sets the scene.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("sidebar"), QStringLiteral("Sidebar: agents with pinned, dated and untitled chats"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Lists); });
    registry.add(QStringLiteral("sidebar-projects"),
                 QStringLiteral("Sidebar: project folders open and folded, the header offering a newer version"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebarProjects(stage, false); });
    // The same setup as the scene before it; the flag adds only the removal request at the end, so
    // both pictures show the same folders.
    registry.add(QStringLiteral("sidebar-project-remove"),
                 QStringLiteral("Sidebar: asking before a project and its chats are removed from an agent"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebarProjects(stage, true); });
    registry.add(QStringLiteral("sidebar-rename"), QStringLiteral("Sidebar: the chat rename card"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Rename); });
    registry.add(QStringLiteral("sidebar-search"), QStringLiteral("Sidebar: the global chat search with recent chats"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Search); });
    registry.add(QStringLiteral("sidebar-create-agent"), QStringLiteral("Sidebar: the new agent card over the window"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::CreateAgent); });
    registry.add(QStringLiteral("settings-shortcut"), QStringLiteral("Sidebar: the settings shortcut panel over the gear row"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSettingsShortcutPanel(stage); });
}

} // namespace ScreenshotSidebarScenes
