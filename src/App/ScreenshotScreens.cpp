#include "App/ScreenshotScreens.h"

#include "App/AppServices.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QPainter>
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

enum class ComposerScene { Filled, SlashPanel };

// A typed message with an image and a document attached, two queued
// messages, and a chosen model that offers several efforts.
std::expected<void, QString> seedComposer(DashboardViewModel &dashboard, ComposerScene scene)
{
    seedSidebar(dashboard);
    const QString folder = HomeDirectory::filePath(QStringLiteral("Composer"));
    QDir().mkpath(folder);
    QImage picture(240, 160, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 240, 160);
    gradient.setColorAt(0, QColor(0xf0, 0x7b, 0x3f));
    gradient.setColorAt(1, QColor(0xff, 0xd1, 0x66));
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    const QString chart = folder + QStringLiteral("/sales-chart.png");
    const QString brief = folder + QStringLiteral("/Q3 product brief.pdf");
    QFile briefFile(brief);
    if (!picture.save(chart) || !briefFile.open(QIODevice::WriteOnly) || briefFile.write("%PDF-1.4") < 0)
        return std::unexpected(QStringLiteral("could not write the composer fixtures in %1").arg(folder));

    ChatComposerState *state = dashboard.composerState();
    ChatComposerDraft *draft = state->draft();
    draft->setAvailableAgents(dashboard.sessionState()->availableAgents());
    draft->setModelGroups({
        {QStringLiteral("quorvex"), QStringLiteral("Quorvex"),
         {{QStringLiteral("quorvex/glm-5"), QStringLiteral("quorvex/glm-5"), {}, QStringLiteral("quorvex/glm-5")},
          {QStringLiteral("quorvex/kimi-k2"), QStringLiteral("quorvex/kimi-k2"), {}, QStringLiteral("quorvex/kimi-k2")}}},
        {QStringLiteral("openrouter"), QStringLiteral("OpenRouter"),
         {{QStringLiteral("openrouter/openai/gpt-5"), QStringLiteral("openai/gpt-5"), {},
           QStringLiteral("openrouter/openai/gpt-5")}}},
    });
    dashboard.setActiveComposerModel(QStringLiteral("openrouter/openai/gpt-5"));
    dashboard.setActiveComposerEffort(ThinkingEffort::medium);
    const std::optional<QUuid> session = dashboard.selectedSessionId(dashboard.selectedAgentId());
    if (scene == ComposerScene::SlashPanel) {
        draft->setAttachedFiles({});
        draft->setInputText(QStringLiteral("/s"));
        return {};
    }
    if (draft->pending().messages(session).isEmpty()) {
        draft->pending().enqueue(session, QStringLiteral("Then turn the summary into three slides"), {});
        draft->pending().enqueue(session, QString(), {QUrl::fromLocalFile(chart), QUrl::fromLocalFile(brief)});
        draft->notifyPendingChanged();
    }
    draft->setAttachedFiles({QUrl::fromLocalFile(chart), QUrl::fromLocalFile(brief)});
    draft->setInputText(QStringLiteral("Summarise the attached chart and brief for the weekly report, "
                                       "and list the three biggest risks."));
    return {};
}

QCoro::Task<Result> showComposer(ScreenshotStage &stage, ComposerScene scene)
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
    const auto seeded = seedComposer(*dashboard, scene);
    if (!seeded)
        co_return std::unexpected(seeded.error());
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "Rectangle {\n"
                                                         "    id: sheet\n"
                                                         "    required property DashboardViewModel dashboard\n"
                                                         "    width: parent ? parent.width : 0\n"
                                                         "    height: parent ? parent.height : 0\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    ChatComposerCard {\n"
                                                         "        anchors.horizontalCenter: parent.horizontalCenter\n"
                                                         "        anchors.bottom: parent.bottom\n"
                                                         "        anchors.bottomMargin: Units.spacingXL\n"
                                                         "        width: Math.min(720, sheet.width - 2 * Units.spacingXL)\n"
                                                         "        chat: sheet.dashboard.chatViewModel\n"
                                                         "        dashboard: sheet.dashboard\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("dashboard"), QVariant::fromValue(dashboard)}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QQuickItem *sheetItem = *sheet;
    co_return co_await stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the composer to be laid out"));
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
        {QStringLiteral("composer"),
         QStringLiteral("Composer: typed text, two attachments, queued messages, effort and model chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showComposer(stage, ComposerScene::Filled); }},
        {QStringLiteral("composer-slash"), QStringLiteral("Composer: the slash-command panel open over the card"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await showComposer(stage, ComposerScene::SlashPanel);
         }},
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
