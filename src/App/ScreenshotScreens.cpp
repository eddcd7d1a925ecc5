/*
 * Holds the table of named screenshot screens, each with a description and a coroutine that drives
 * a stage until that screen shows. Plain screens call the stage directly; the sidebar and timeline
 * screens first reach the dashboard, fill its view model with invented chats and then wait for a
 * visible sign that the layout is done. A stage step that returns a failed result ends the
 * coroutine with that result, so later steps can rely on earlier ones. The table is built at first
 * use and kept, and lookup by name walks it.
 */
#include "App/ScreenshotScreens.h"

#include "App/AppServices.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QQuickItem>

using Result = ScreenshotStage::Result;
using UninstallOutcome = ScreenshotStage::UninstallOutcome;

namespace {

// Shared by the three uninstall screens, which differ only in the outcome they ask for. The screen
// is reached with a core present, since there must be something to uninstall.
QCoro::Task<Result> uninstallFromReadyScreen(ScreenshotStage &stage, UninstallOutcome outcome)
{
    const Result ready = co_await stage.reachInitialScreen(true);
    if (!ready)
        co_return ready;
    co_return co_await stage.uninstallFromInitialScreen(outcome);
}

// The three scenes share the same seeded sidebar; Rename and Search each call one more action on
// it, while Lists leaves it as laid out.
enum class SidebarScene { Lists, Rename, Search };

// Builds a chat without saving it. Its id is random, so two calls with the same arguments give two
// different chats.
ChatSession sidebarChat(const QString &agentId, const QString &title, qint64 minutesAgo, bool pinned = false)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = agentId;
    chat.title = title;
    // Ages count back from now, so the chats keep their distance from today whenever the program
    // runs: 3 * 24 * 60 minutes is three days ago.
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    chat.isPinned = pinned;
    // The age also varies the length, from 2 to 8 messages: an age of 42 gives 2 + 0 = 2, and 3 *
    // 60 = 180 gives 2 + 5 = 7. Roles alternate, starting with the user. An untitled chat gets
    // messages with empty content, as the title serves as their text.
    for (qint64 i = 0; i < 2 + minutesAgo % 7; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = title;
        chat.messages.append(message);
    }
    return chat;
}

// Agents with pinned and dated chats, so that every kind of row shows.
QString seedSidebar(DashboardViewModel &dashboard)
{
    // The agent ids must match those given to the chats below: six chats belong to "main", two to
    // "writer" and one to "researcher".
    dashboard.sessionState()->setAvailableAgents({
        {QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
        {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}},
        {QStringLiteral("researcher"), QStringLiteral("Researcher"), {}, {}, {}, {}},
    });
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
    // Screens share one home folder: the chats are added once.
    if (dashboard.chatSessionStore()->index().isEmpty()) {
        for (const ChatSession &chat : chats)
            dashboard.chatSessionStore()->saveSession(chat);
    }
    // Waits for the saves before the index is read, as the ids used from here on come from the
    // index.
    dashboard.chatSessionStore()->waitForPendingWrites();
    const QList<ChatSessionMetadata> index = dashboard.chatSessionStore()->index();
    // Looks the id up by title in the store's index, not in the chats built above: when the store
    // already held chats, the new ones were not saved and their random ids lead nowhere. The match
    // is exact, the first one wins, and a title not found gives a null id.
    const auto titled = [&](const QString &title) {
        const auto found = std::find_if(index.cbegin(), index.cend(), [&](const ChatSessionMetadata &entry) { return entry.title == title; });
        return found == index.cend() ? QUuid() : found->id;
    };
    dashboard.switchSession(titled(QStringLiteral("Q3 planning notes")), QStringLiteral("main"));
    dashboard.selectTab(DashboardTab::Chat);
    // Returns the id of the chat that the Rename scene works on, as upper-case text without
    // braces, the form passed on to the rename request.
    return titled(QStringLiteral("Weekly report draft")).toString(QUuid::WithoutBraces).toUpper();
}

// Seeds the chats before the view is made, so that it is created over a filled view model. The
// scene's extra action comes last, because it is called on an object that the finished view
// supplies.
QCoro::Task<Result> showSidebar(ScreenshotStage &stage, SidebarScene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    const Result signedIn = co_await stage.signIn();
    if (!signedIn)
        co_return signedIn;
    const Result dashboardShown = co_await stage.waitForRoute(MainContentRouter::Dashboard);
    if (!dashboardShown)
        co_return dashboardShown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const QString renamedId = seedSidebar(*dashboard);
    // The view takes its height from its parent and is 0 high without one, which is what makes the
    // height a usable sign of layout at the end.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "SidebarView { width: 280; height: parent ? parent.height : 0 }\n"),
                                       {{QStringLiteral("dashboard"), QVariant::fromValue(dashboard)}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QObject *actions = (*sheet)->property("actions").value<QObject *>();
    // The title passed here must be that of the chat whose id seedSidebar returned, or the card
    // would show one chat's name for another's id.
    if (scene == SidebarScene::Rename)
        QMetaObject::invokeMethod(actions, "requestRenameSession", Q_ARG(QString, renamedId),
                                  Q_ARG(QString, QStringLiteral("Weekly report draft")));
    if (scene == SidebarScene::Search)
        QMetaObject::invokeMethod(actions, "openGlobalSessionSearch");
    QQuickItem *sheetItem = *sheet;
    // Covers all three scenes: it tells that the sidebar has a height, not that the rename card or
    // the search has opened.
    co_return co_await stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the sidebar to be laid out"));
}

// Unlike the sidebar's messages, these carry a time.
ChatMessage timelineMessage(ChatMessage::ChatRole role, const QString &text, qint64 minutesAgo)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.content = text;
    message.timestamp = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    // Assistant messages count as finished 14 seconds after their time. An answer that is still
    // streaming must have this cleared again, as seedChatTimeline does.
    if (role == ChatMessage::ChatRole::assistant)
        message.completedAt = message.timestamp->addSecs(14);
    return message;
}

// A few dozen turns about a release, ending with a table, a code block, a
// background task's notice and a question whose answer is still streaming.
QList<ChatMessage> timelineConversation()
{
    using Role = ChatMessage::ChatRole;
    QList<ChatMessage> messages;
    const QStringList topics{QStringLiteral("the changelog"), QStringLiteral("the migration notes"),
                             QStringLiteral("the smoke tests"), QStringLiteral("the installer"),
                             QStringLiteral("the release branch"), QStringLiteral("the blog post"),
                             QStringLiteral("the support macros"), QStringLiteral("the rollout plan"),
                             QStringLiteral("the crash reports"), QStringLiteral("the translations"),
                             QStringLiteral("the docs site"), QStringLiteral("the beta feedback")};
    // Runs from oldest to newest. Each topic takes a question and, one minute later, its answer,
    // then the clock moves 12 minutes on: the first pair is 180 and 179 minutes old, the twelfth
    // 48 and 47. The messages added after the loop must be younger than that to keep the order,
    // and start at 30.
    qint64 minutesAgo = 180;
    for (const QString &topic : topics) {
        messages.append(timelineMessage(Role::user, QStringLiteral("Can you check %1 before the release?").arg(topic), minutesAgo));
        messages.append(timelineMessage(
            Role::assistant,
            QStringLiteral("I went through **%1**. Two things stand out:\n\n- one item still points at the old version\n"
                           "- the wording of the last step is unclear\n\nI fixed both in `release/notes.md`.")
                .arg(topic),
            minutesAgo - 1));
        minutesAgo -= 12;
    }
    // Taken here because the position counts from the end of the list. The loop leaves 24
    // messages, so this is index 21, the answer about the docs site; appending anything before
    // this line would pick another message.
    const QUuid reportId = messages.at(messages.size() - 3).id;
    messages.append(timelineMessage(Role::user, QStringLiteral("How did the three release candidates compare?"), 30));
    messages.append(timelineMessage(
        Role::assistant,
        QStringLiteral("Here are the numbers from the nightly runs:\n\n"
                       "| Build | Start-up | Memory | Failed tests |\n|---|---:|---:|---:|\n"
                       "| rc1 | 1.9 s | 212 MB | 4 |\n| rc2 | 1.4 s | 188 MB | 1 |\n| rc3 | 1.3 s | 181 MB | 0 |\n\n"
                       "**rc3** is the one to ship."),
        29));
    messages.append(timelineMessage(Role::user, QStringLiteral("Write the check that keeps the version in step."), 20));
    messages.append(timelineMessage(
        Role::assistant,
        QStringLiteral("This script fails the build when the two versions differ:\n\n```bash\n#!/bin/sh\n"
                       "app=$(jq -r .version package.json)\ncore=$(jq -r .core manifest.json)\n"
                       "if [ \"$app\" != \"$core\" ]; then\n  echo \"version mismatch: $app vs $core\" >&2\n  exit 1\nfi\n```\n\n"
                       "Run it from `scripts/` before tagging."),
        19));
    ChatMessage notice = timelineMessage(Role::assistant, QStringLiteral("The background task of Main has finished."), 8);
    // Ties the notice to an answer far above it in the same conversation, so the target must be
    // the id of a message in this list.
    notice.scrollTargetId = reportId;
    messages.append(notice);
    // The list ends on a question on purpose: seedChatTimeline supplies its answer as a message of
    // its own.
    messages.append(timelineMessage(Role::user, QStringLiteral("Draft the announcement for the team."), 1));
    return messages;
}

// The conversation as the selected chat of the agent "main", with the answer
// to its last question streaming in. Returns the streaming answer's id.
QUuid seedChatTimeline(DashboardViewModel &dashboard)
{
    // Replaces the agent list with "main" alone, the agent under which the chat is stored,
    // selected and streamed to below.
    dashboard.sessionState()->setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}}});
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = QStringLiteral("Release 2.4 preparation");
    chat.messages = timelineConversation();
    // Needs a conversation that is not empty and whose first message has a time;
    // timelineConversation gives both, so the chat was created 180 minutes ago.
    chat.createdAt = *chat.messages.constFirst().timestamp;
    chat.updatedAt = QDateTime::currentDateTime();
    // Saved and written before the switch, which is handed only the id and not the chat itself.
    dashboard.chatSessionStore()->saveSession(chat);
    dashboard.chatSessionStore()->waitForPendingWrites();
    dashboard.switchSession(chat.id, QStringLiteral("main"));
    dashboard.selectTab(DashboardTab::Chat);

    ChatMessage reply = timelineMessage(ChatMessage::ChatRole::assistant, {}, 0);
    // timelineMessage has just marked this answer as finished, 14 seconds from now; with that left
    // in, a loading message would carry a completion time.
    reply.completedAt.reset();
    reply.taskStatus = ChatMessage::TaskStatus::loading;
    // Added after the switch and only to the chat state, so the saved session still ends with the
    // question.
    dashboard.chatState()->appendMessage(QStringLiteral("main"), reply);
    // The message itself has empty content; the partial text lives in the stream state under the
    // same id, so the two ids must agree.
    dashboard.chatState()->updateActiveStreamState(
        reply.id, QStringLiteral("Hi all, release 2.4 is ready to go out on Thursday. Start-up is faster, memory use is"), {});
    return reply.id;
}

// Items made by loaders are not QObject children of the window: walk the items.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    // Lets a caller pass on a missing item unchecked; the result is then null too.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Depth first, an item before its children: when several items share the name, the first on
    // this path wins.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// The core is put in place before the sign-in, because the app starts the core check that decides
// the route as soon as it knows it is signed in. The result of the last wait is also the result of
// the whole.
QCoro::Task<Result> reachDashboard(ScreenshotStage &stage)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    const Result signedIn = co_await stage.signIn();
    if (!signedIn)
        co_return signedIn;
    co_return co_await stage.waitForRoute(MainContentRouter::Dashboard);
}

QCoro::Task<Result> showChatTimeline(ScreenshotStage &stage)
{
    const Result shown = co_await reachDashboard(stage);
    if (!shown)
        co_return shown;
    seedChatTimeline(*stage.app()->services()->dashboardViewModel());
    QQuickWindow *window = stage.window();
    // Settled: the session switch's timed scrolls are done and the newest row shows.
    co_return co_await stage.waitUntil(
        [window] {
            // Both items are looked up afresh at each check, since the page may not exist yet when
            // the wait begins. A missing page or timeline simply counts as not settled.
            QQuickItem *chatPage = itemNamed(window->contentItem(), QStringLiteral("chatPage"));
            auto *timeline = chatPage ? chatPage->property("timeline").value<QQuickItem *>() : nullptr;
            return timeline && timeline->isVisible() && timeline->property("isAtBottom").toBool()
                && timeline->property("autoScrollMode").toInt() == 0;
        },
        QStringLiteral("the chat timeline to settle at its newest message"));
}

// Adds no chat of its own. The visible greeting is the sign that the page shows an empty chat; a
// greeting that exists but is hidden does not end the wait.
QCoro::Task<Result> showEmptyChat(ScreenshotStage &stage)
{
    const Result shown = co_await reachDashboard(stage);
    if (!shown)
        co_return shown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    dashboard->selectTab(DashboardTab::Chat);
    QQuickWindow *window = stage.window();
    co_return co_await stage.waitUntil(
        [window] {
            QQuickItem *greeting = itemNamed(window->contentItem(), QStringLiteral("chatGreeting"));
            return greeting && greeting->isVisible();
        },
        QStringLiteral("the greeting of an empty chat"));
}

// The entries capture nothing, and should stay that way: a coroutine lambda keeps its captures in
// the lambda object and not in the coroutine's frame, so they could be gone after a suspension.
// The stage is taken by reference and must outlive the task.
QList<ScreenshotScreen> makeScreens()
{
    return {
        {QStringLiteral("startup-check"), QStringLiteral("Start-up check: signed in, the machine being probed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // Held before the sign-in, so that the check cannot finish and move the route on
             // before the wait below sees Checking.
             stage.holdStartupCheck(true);
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Checking);
         }},
        {QStringLiteral("sign-in"), QStringLiteral("Sign-in gate, signed out"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await stage.waitForAuthState(AuthState::Kind::NotLoggedIn);
         }},
        {QStringLiteral("sign-in-waiting"), QStringLiteral("Sign-in gate waiting for the browser"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignIn(); }},
        {QStringLiteral("sign-in-error"), QStringLiteral("Sign-in gate after the login service failed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.failSignIn(); }},
        {QStringLiteral("initial"), QStringLiteral("Initial screen without a core: start the installation"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(false); }},
        {QStringLiteral("initial-ready"), QStringLiteral("Initial screen with a core: open the dashboard or uninstall"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(true); }},
        {QStringLiteral("initial-uninstalling"), QStringLiteral("Initial screen while the core is uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::Hold);
         }},
        {QStringLiteral("initial-uninstalled"), QStringLiteral("Initial screen after the core was uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::RemoveCore);
         }},
        {QStringLiteral("initial-uninstall-error"), QStringLiteral("Initial screen when the core is still there after uninstalling"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::KeepCore);
         }},
        {QStringLiteral("tray-popup"), QStringLiteral("Tray popup over the initial screen"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // The popup opens over the initial screen without a core, so that screen has to be
             // reached first.
             const Result ready = co_await stage.reachInitialScreen(false);
             if (!ready)
                 co_return ready;
             co_return co_await stage.openTrayPopup();
         }},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard: signed in with a core installed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             const Result installed = stage.installCore();
             if (!installed)
                 co_return installed;
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Dashboard);
         }},
        {QStringLiteral("sidebar"), QStringLiteral("Sidebar: agents with pinned, dated and untitled chats"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Lists); }},
        {QStringLiteral("sidebar-rename"), QStringLiteral("Sidebar: the chat rename card"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Rename); }},
        {QStringLiteral("sidebar-search"), QStringLiteral("Sidebar: the global chat search with recent chats"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Search); }},
        {QStringLiteral("components"), QStringLiteral("Design-system components on one sheet"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showComponentSheet(); }},
        {QStringLiteral("chat-timeline"),
         QStringLiteral("Chat page: a long conversation with Markdown tables and code, a notice and a streaming answer"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showChatTimeline(stage); }},
        {QStringLiteral("chat-empty"), QStringLiteral("Chat page of an empty chat: the greeting over the composer"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showEmptyChat(stage); }},
        {QStringLiteral("chat-bubbles"),
         QStringLiteral("Chat bubbles: user and assistant, attachments, media, work status, activity rows, file chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(); }},
    };
}

} // namespace

// Returns a reference to the one shared list, so callers may keep pointers to its entries.
const QList<ScreenshotScreen> &ScreenshotScreens::all()
{
    // Built at the first call, which C++ makes safe across threads, and never changed afterwards.
    static const QList<ScreenshotScreen> screens = makeScreens();
    return screens;
}

// Compares the whole name with case, and returns null for an unknown one, so callers must check.
// Names have to be unique, as a second entry with the same name would never be found. The pointer
// stays valid for as long as the static list does.
const ScreenshotScreen *ScreenshotScreens::find(const QString &name)
{
    for (const ScreenshotScreen &screen : all()) {
        if (screen.name == name)
            return &screen;
    }
    return nullptr;
}
