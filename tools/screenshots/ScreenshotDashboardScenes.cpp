/*
 * Brings the dashboard window to fixed states with a made-up chat, so that captures show the same
 * content each time. reachDashboard() does the shared start, and reach() adds the fixture chat and
 * sets the side columns before it branches by scene. The session details scene takes an early path
 * of its own; the others wait for the inspector to settle and then do their extra step. Several
 * steps start animations or loads, so the code waits for a visible result before it reports
 * success.
 */
#include "ScreenshotDashboardScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/SessionDetails/SessionDetailsPanelModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"

#include <QDateTime>
#include <QPointer>
#include <QQuickItem>
#include <QSettings>

namespace ScreenshotDashboardScenes {
namespace {

using Result = ScreenshotStage::Result;

// Date and hour are fixed and the caller picks the minute, so the times shown do not depend on the
// clock. The status starts as completed, and callers overwrite it for replies that ended
// otherwise. The id is new on each call, so two calls with the same text are different messages.
ChatMessage message(ChatMessage::ChatRole role, const QString &content, int minute)
{
    ChatMessage result;
    result.id = QUuid::createUuid();
    result.role = role;
    result.content = content;
    result.taskStatus = ChatMessage::TaskStatus::completed;
    result.timestamp = QDateTime(QDate(2026, 12, 12), QTime(9, minute));
    return result;
}

// The fixed id makes separate calls describe the same chat: openFixtureChat() stores it and
// addSessionDetailsFixture() lists it again, with the selection still matching.
ChatSessionMetadata fixtureSession()
{
    ChatSessionMetadata meta;
    meta.id = QUuid(QStringLiteral("6f1c3a52-7d7e-4f43-9f4e-2b8d1f0c5a11"));
    meta.agentId = QStringLiteral("main");
    meta.title = QStringLiteral("Weekend trip to Hangzhou");
    meta.createdAt = QDateTime(QDate(2026, 12, 12), QTime(9, 2));
    return meta;
}

// Stored as well as shown, so the sidebar lists the chat the page shows.
void openFixtureChat(const DashboardWindow &parts)
{
    const QString agentId = QStringLiteral("main");
    const ChatSessionMetadata meta = fixtureSession();
    // Minutes rise from 2 to 11, so the chat is in time order and its first message falls on the
    // session's creation time, 09:02. The last question holds a line break, which gives the
    // title's message list an entry of more than one line.
    const QList<ChatMessage> messages{
        message(ChatMessage::ChatRole::user,
                QStringLiteral("Plan a two-day trip to Hangzhou for the weekend, with West Lake on Saturday."), 2),
        message(ChatMessage::ChatRole::assistant, QStringLiteral("Here is a plan for both days…"), 3),
        message(ChatMessage::ChatRole::user, QStringLiteral("Add a tea house near Longjing village."), 6),
        message(ChatMessage::ChatRole::assistant, QStringLiteral("Added one for Sunday afternoon."), 7),
        message(ChatMessage::ChatRole::user,
                QStringLiteral("What is the fastest train from Shanghai?\r\nWe leave on Friday evening."), 11)};
    ChatSession stored;
    stored.id = meta.id;
    stored.agentId = agentId;
    stored.title = meta.title;
    stored.createdAt = meta.createdAt;
    stored.updatedAt = meta.createdAt;
    stored.messages = messages;
    parts.navigation->chatSessionStore()->saveSession(stored);
    // Saving may still be under way when saveSession() returns; waiting here makes sure the chat
    // is stored before the navigation state below points to it.
    parts.navigation->chatSessionStore()->waitForPendingWrites();
    SessionNavigationState *navigation = parts.navigation->state();
    navigation->setSelectedAgentId(agentId);
    navigation->setSessionsByAgent({{agentId, {meta}}});
    // Agent, list entry and selection have to agree: this picks the session by the id listed one
    // line above, under the agent selected before it.
    navigation->setSelectedSessionIdByAgent({{agentId, meta.id}});
    // The chat page reads its messages from the runtime state, so they are set here as well as in
    // the stored session.
    parts.chat->runtimeState()->setMessages(agentId, messages);
}

// The agents and a chat whose replies ended every way a run can end.
void addSessionDetailsFixture(const DashboardWindow &parts)
{
    const QString agentId = QStringLiteral("main");
    // The first agent has a description and a model, the second only an id and a name, so the
    // panel can be seen with full and with sparse data.
    parts.navigation->state()->setAvailableAgents(
        {{agentId, QStringLiteral("Main"), {}, QStringLiteral("Plans trips, drafts texts and answers questions."),
          QStringLiteral("standin/scripted"), {}},
         {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}}});
    // The chat list may have been read afresh from the (empty) index meanwhile.
    parts.navigation->state()->setSessionsByAgent({{agentId, {fixtureSession()}}});
    // Appends to what openFixtureChat() set, so that has to run first: its five messages and the
    // four below make nine. A second call would add the four again.
    QList<ChatMessage> messages = parts.chat->runtimeState()->messages(agentId);
    // Minutes 12 to 15 carry on from the last fixture message at 11. With the earlier completed
    // replies, the chat then has completed, cancelled, timed-out and background ones.
    ChatMessage stopped = message(ChatMessage::ChatRole::assistant, QStringLiteral("Checking the timetable for"), 12);
    stopped.taskStatus = ChatMessage::TaskStatus::cancelled;
    ChatMessage late = message(ChatMessage::ChatRole::assistant, QStringLiteral("The search took too long."), 13);
    late.taskStatus = ChatMessage::TaskStatus::timedOut;
    ChatMessage again = message(ChatMessage::ChatRole::user, QStringLiteral("Try the timetable once more."), 14);
    ChatMessage running = message(ChatMessage::ChatRole::assistant, QStringLiteral("Looking it up…"), 15);
    running.taskStatus = ChatMessage::TaskStatus::background;
    messages << stopped << late << again << running;
    parts.chat->runtimeState()->setMessages(agentId, messages);
}

// The panel as a host would place it: beside the chat, which gives up the
// panel's width rather than lying under it.
QCoro::Task<Result> showSessionDetails(ScreenshotStage &stage, const DashboardWindow &parts)
{
    // The data is in place before the panel expands, so the panel opens on the finished chat.
    addSessionDetailsFixture(parts);
    parts.sessionDetails->setExpanded(true);
    QQuickItem *detail = ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("detailContent"));
    if (!detail)
        co_return std::unexpected(QStringLiteral("the page area was not found"));
    // The sheet gets its position in scene coordinates, so the page area's own origin is mapped
    // first; passed as x and y below, it puts the sheet exactly over that area.
    const QPointF origin = detail->mapToScene(QPointF(0, 0));
    // The three required properties have to be supplied when the sheet is created, under exactly
    // these names. Width and height are bound to the host, so the sheet follows the page area's
    // size. In the row the chat fills what is left, while the panel keeps its implicit width.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import QtQuick.Layouts\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "Rectangle {\n"
                                                         "    id: sheet\n"
                                                         "    required property Item host\n"
                                                         "    required property SessionDetailsPanelModel panel\n"
                                                         "    required property ChatPageViewModel chatPage\n"
                                                         "    width: host.width\n"
                                                         "    height: host.height\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    RowLayout {\n"
                                                         "        anchors.fill: parent\n"
                                                         "        spacing: 0\n"
                                                         "        ChatView {\n"
                                                         "            objectName: \"sessionDetailsChat\"\n"
                                                         "            Layout.fillWidth: true\n"
                                                         "            Layout.fillHeight: true\n"
                                                         "            page: sheet.chatPage\n"
                                                         "        }\n"
                                                         "        SessionDetailsPanel {\n"
                                                         "            Layout.fillHeight: true\n"
                                                         "            Layout.preferredWidth: implicitWidth\n"
                                                         "            panel: sheet.panel\n"
                                                         "        }\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("host"), QVariant::fromValue(detail)},
                                        {QStringLiteral("panel"), QVariant::fromValue(parts.sessionDetails)},
                                        {QStringLiteral("chatPage"),
                                         QVariant::fromValue(stage.app()->services()->dashboardPages()->chatPage())},
                                        {QStringLiteral("x"), origin.x()},
                                        {QStringLiteral("y"), origin.y()}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // A guarded pointer, as the sheet could be destroyed during the wait; the condition then stays
    // false instead of touching a dead item.
    QPointer<QQuickItem> sheetItem = *sheet;
    auto laidOut = stage.waitUntil([sheetItem] { return sheetItem && sheetItem->height() > 0; },
                                   QStringLiteral("the session details panel to be laid out"));
    co_return co_await std::move(laidOut);
}

// The installed skills a page or panel counts, listed whatever the load's pace.
QCoro::Task<Result> waitForSkills(ScreenshotStage &stage, QPointer<SkillsViewModel> skills)
{
    // Both loads have to be over and the list filled. The last test matters because before the
    // first load starts nothing is loading either, and the list is still empty.
    auto loading = stage.waitUntil(
        [skills] {
            return skills && !skills->isLoadingSkillCatalog() && !skills->isLoadingSkills()
                && !skills->skills().isEmpty();
        },
        QStringLiteral("the installed skills"));
    co_return co_await std::move(loading);
}

// The column offers a toggle, so the current state is compared first; asking for the state it
// already has changes nothing.
void setInspector(InspectorColumnState &inspector, bool open)
{
    if (open != inspector.isExpanded())
        inspector.toggle();
}

} // namespace

// The common start of the scenes here and a scene in its own right: it leaves the dashboard as it
// is after signing in, without the fixture chat.
QCoro::Task<Result> reachDashboard(ScreenshotStage &stage)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto showing = stage.signInToDashboard();
    co_return co_await std::move(showing);
}

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result shown = co_await reachDashboard(stage);
    if (!shown)
        co_return shown;

    // Guarded because the dashboard may go away during one of the waits below; it is tested again
    // after them before the scene carries on.
    QPointer<DashboardViewModel> dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    DashboardWindowState *window = parts.windowState;
    // The placeholder scene is the only one on another page, and also the only one with the
    // collaboration panel showing.
    const bool chatPage = scene != Scene::PlaceholderPage;
    dashboard->selectTab(chatPage ? DashboardTab::Chat : DashboardTab::Skills);
    openFixtureChat(parts);
    window->setShowCollabPanel(scene == Scene::PlaceholderPage);
    // Showing and collapsing are separate settings, so a panel collapsed earlier has to be
    // unfolded explicitly.
    window->setCollabPanelCollapsed(false);
    // Leaves before the inspector wait below. The inspector is closed first, as the sheet takes
    // its place and size from the page area.
    if (scene == Scene::SessionDetails) {
        setInspector(*window->inspector(), false);
        auto showingDetails = showSessionDetails(stage, parts);
        const Result detailsShown = co_await std::move(showingDetails);
        if (!detailsShown || !dashboard)
            co_return detailsShown;
        // The panel counts skills, so the capture waits for them; otherwise the number would
        // depend on how fast they load.
        auto loading = waitForSkills(stage, parts.skills);
        co_return co_await std::move(loading);
    }
    const bool inspectorOpen = scene == Scene::ChatWithInspector;
    setInspector(*window->inspector(), inspectorOpen);
    // The preview is requested after the column was told to open, and only when it is meant to
    // stay open.
    if (inspectorOpen)
        parts.windowState->previewFileInInspector(QStringLiteral("~/.orvane/workspace/notes/hangzhou-itinerary.md"));
    if (scene == Scene::ChatWithInspector)
        dashboard->showSuccessMessage(I18n::t(QStringLiteral("dashboard.config.toast.saved")));

    // Every task starts in a statement of its own: g++ 12 mishandles
    // temporaries that live across a co_await, and this std::function holding
    // a QPointer left the heap corrupted at exit.
    auto settling = stage.waitUntil(
        [dashboard, inspectorOpen, state = parts.windowState] {
            // The inspector is reached through the window state only while the dashboard is alive;
            // once that is gone the condition stays false.
            const InspectorColumnState *inspector = dashboard ? state->inspector() : nullptr;
            // Expanded alone is not enough, as the column may still be moving: it has to be at
            // rest and in the state asked for.
            return inspector && !inspector->isOpening() && !inspector->isClosing()
                && inspector->isExpanded() == inspectorOpen;
        },
        QStringLiteral("the inspector column to settle"));
    const Result settled = co_await std::move(settling);
    if (!settled || !dashboard)
        co_return settled;

    if (scene == Scene::PlaceholderPage) {
        // This page lists the installed skills, so it is awaited like the details panel above.
        auto loading = waitForSkills(stage, stage.app()->services()->dashboardPages()->skillsPage()->model());
        const Result loaded = co_await std::move(loading);
        if (!loaded)
            co_return loaded;
    }
    if (scene == Scene::RecommendedExtras) {
        // An answer saved by an earlier run would keep the question from being offered, so it is
        // removed before offerIfUnanswered().
        QSettings().remove(RecommendedExtrasPrompt::answerKey);
        RecommendedExtrasPrompt *prompt = parts.windowState->recommendedExtras();
        prompt->offerIfUnanswered(true);
        // The names arrive later than the offer. Either list is enough, since the question may
        // concern skills or plugins alone.
        auto naming = stage.waitUntil([prompt] { return !prompt->skillNames().isEmpty() || !prompt->pluginNames().isEmpty(); },
                                      QStringLiteral("the question to name the recommended extras"));
        co_return co_await std::move(naming);
    }
    if (scene == Scene::TitlePopover) {
        // The chip makes its list the first time it opens.
        const QObject *chipLoader = stage.window()->findChild<QObject *>(QStringLiteral("sessionTitleChipItem"));
        // The chip sits in a loader, so the real object is its item, which is null until the
        // loader has made it.
        QObject *chip = chipLoader ? chipLoader->property("item").value<QObject *>() : nullptr;
        // invokeMethod() returns false when the chip has no such method, so a missing chip and a
        // missing method end in the same error.
        if (!chip || !QMetaObject::invokeMethod(chip, "openPanel"))
            co_return std::unexpected(QStringLiteral("the title chip's panel was not found"));
    }
    co_return settled;
}

// The first entry calls reachDashboard() directly and has no Scene value; the others each bind one
// value to reach().
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("dashboard"), QStringLiteral("Dashboard: signed in with a core installed"),
                 [](ScreenshotStage &stage) { return reachDashboard(stage); });
    registry.add(QStringLiteral("dashboard-chat"), QStringLiteral("Dashboard: chat page with its title, the inspector open and a toast"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::ChatWithInspector); });
    registry.add(QStringLiteral("dashboard-page"), QStringLiteral("Dashboard: a page not built yet, beside the collaboration panel"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::PlaceholderPage); });
    registry.add(QStringLiteral("dashboard-title-popover"), QStringLiteral("Dashboard: the chat title's list of user messages"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::TitlePopover); });
    registry.add(QStringLiteral("dashboard-recommended"), QStringLiteral("Dashboard: the one-time question about recommended extras"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::RecommendedExtras); });
    registry.add(QStringLiteral("session-details"), QStringLiteral("Session details panel: the agent and the open chat"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::SessionDetails); });
}

} // namespace ScreenshotDashboardScenes
