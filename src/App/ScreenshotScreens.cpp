#include "App/ScreenshotScreens.h"

#include "App/AppServices.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QQuickItem>

using Result = ScreenshotStage::Result;
using UninstallOutcome = ScreenshotStage::UninstallOutcome;

namespace {

QCoro::Task<Result> uninstallFromReadyScreen(ScreenshotStage &stage, UninstallOutcome outcome)
{
    const Result ready = co_await stage.reachInitialScreen(true);
    if (!ready)
        co_return ready;
    co_return co_await stage.uninstallFromInitialScreen(outcome);
}

enum class SidebarScene { Lists, Rename, Search };

ChatSession sidebarChat(const QString &agentId, const QString &title, qint64 minutesAgo, bool pinned = false)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = agentId;
    chat.title = title;
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    chat.isPinned = pinned;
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
    dashboard.chatSessionStore()->waitForPendingWrites();
    const QList<ChatSessionMetadata> index = dashboard.chatSessionStore()->index();
    const auto titled = [&](const QString &title) {
        const auto found = std::find_if(index.cbegin(), index.cend(), [&](const ChatSessionMetadata &entry) { return entry.title == title; });
        return found == index.cend() ? QUuid() : found->id;
    };
    dashboard.switchSession(titled(QStringLiteral("Q3 planning notes")), QStringLiteral("main"));
    dashboard.selectTab(DashboardTab::Chat);
    return titled(QStringLiteral("Weekly report draft")).toString(QUuid::WithoutBraces).toUpper();
}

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
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "SidebarView { width: 280; height: parent ? parent.height : 0 }\n"),
                                       {{QStringLiteral("dashboard"), QVariant::fromValue(dashboard)}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QObject *actions = (*sheet)->property("actions").value<QObject *>();
    if (scene == SidebarScene::Rename)
        QMetaObject::invokeMethod(actions, "requestRenameSession", Q_ARG(QString, renamedId),
                                  Q_ARG(QString, QStringLiteral("Weekly report draft")));
    if (scene == SidebarScene::Search)
        QMetaObject::invokeMethod(actions, "openGlobalSessionSearch");
    QQuickItem *sheetItem = *sheet;
    co_return co_await stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the sidebar to be laid out"));
}

const QString markdownNativeSample = QStringLiteral(
    "# Release plan\n\n"
    "The gateway upgrade ships in **two steps**, with ~~one~~ a single restart. See the "
    "[rollout notes](https://example.org/rollout) for details.\n\n"
    "## Steps\n\n"
    "1. Stop the old gateway\n2. Install the new core\n3. Start it again\n\n"
    "- [x] Back up `orvane.json`\n- [ ] Tell the team\n\n"
    "| Step | Owner | Time |\n|:-----|:------|----:|\n| Backup | Ana | 5 min |\n| Upgrade | Li | 12 min |\n\n"
    "```sh\norvane gateway restart --port 18789\n```\n\n"
    "> Keep the old bundle until the new one answers.\n");

const QString markdownWebSample = QStringLiteral(
    "## Error bound\n\n"
    "For a step size $h$ the error shrinks as \\(O(h^2)\\), and summed over the interval:\n\n"
    "$$\\int_0^1 f(x)\\,dx \\approx \\frac{h}{2}\\sum_{i=0}^{n-1} \\bigl(f(x_i) + f(x_{i+1})\\bigr)$$\n\n"
    "| n | error |\n|---|---|\n| 10 | 8.3e-4 |\n| 100 | 8.3e-6 |\n\n"
    "Doubling $n$ divides the error by about **4**.\n");

// One Markdown view on a card, as wide as a chat bubble.
QCoro::Task<Result> showMarkdown(ScreenshotStage &stage, bool web)
{
    const QByteArray view = web ? QByteArrayLiteral("SelectableMarkdownView { id: view; width: parent.width; content: root.sample; "
                                                    "webContext: MarkdownWebContext {} }\n")
                                : QByteArrayLiteral("NativeMarkdownView { id: view; width: parent.width; content: root.sample }\n");
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "Rectangle {\n"
                                                         "    id: root\n"
                                                         "    required property string sample\n"
                                                         "    readonly property bool isReady: view.isWebViewReady ?? true\n"
                                                         "    anchors.fill: parent\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    Rectangle {\n"
                                                         "        x: Units.spacingXL; y: Units.spacingXL\n"
                                                         "        width: 560; height: view.implicitHeight + 2 * Units.spacingL\n"
                                                         "        radius: Units.radiusL\n"
                                                         "        color: AppAppearance.cardBackgroundColor\n"
                                                         "        Item {\n"
                                                         "            x: Units.spacingL; y: Units.spacingL\n"
                                                         "            width: parent.width - 2 * Units.spacingL\n"
                                                         "            height: view.implicitHeight\n            ")
                                           + view + QByteArrayLiteral("        }\n    }\n}\n"),
                                       {{QStringLiteral("sample"), web ? markdownWebSample : markdownNativeSample}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QQuickItem *sheetItem = *sheet;
    co_return co_await stage.waitUntil([sheetItem] { return sheetItem->property("isReady").toBool(); },
                                       QStringLiteral("the Markdown view to be ready"));
}

QList<ScreenshotScreen> makeScreens()
{
    return {
        {QStringLiteral("startup-check"), QStringLiteral("Start-up check: signed in, the machine being probed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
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
        {QStringLiteral("chat-bubbles"),
         QStringLiteral("Chat bubbles: user and assistant, attachments, media, work status, activity rows, file chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(); }},
        {QStringLiteral("markdown-native"),
         QStringLiteral("Assistant answer as native Markdown: headings, lists, task list, table, code, quote, link"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarkdown(stage, false); }},
        {QStringLiteral("markdown-web"), QStringLiteral("Assistant answer in the Markdown web view: math typeset by KaTeX, a table"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarkdown(stage, true); }},
    };
}

} // namespace

const QList<ScreenshotScreen> &ScreenshotScreens::all()
{
    static const QList<ScreenshotScreen> screens = makeScreens();
    return screens;
}

const ScreenshotScreen *ScreenshotScreens::find(const QString &name)
{
    for (const ScreenshotScreen &screen : all()) {
        if (screen.name == name)
            return &screen;
    }
    return nullptr;
}
