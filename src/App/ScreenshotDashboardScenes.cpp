/*
 * Brings the app to one of several dashboard scenes, with an invented chat and the panels that
 * scene needs. It installs a core, signs in and waits for the dashboard route, stopping at the
 * first step that fails. It then sets the tab, chat, side panels and inspector through the live
 * view model and waits for the inspector to come to rest. Only after that does it open the extras
 * prompt or the title panel, and a last wait gives animations time to end.
 */
#include "App/ScreenshotDashboardScenes.h"

#include "App/AppServices.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QDateTime>
#include <QSettings>

namespace ScreenshotDashboardScenes {
namespace {

using Result = ScreenshotStage::Result;

ChatMessage message(ChatMessage::ChatRole role, const QString &content, int minute)
{
    ChatMessage result;
    result.id = QUuid::createUuid();
    result.role = role;
    result.content = content;
    result.taskStatus = ChatMessage::TaskStatus::completed;
    // A fixed date and hour keep the message times the same in each run; only the minute differs,
    // so 11 gives 09:11.
    result.timestamp = QDateTime(QDate(2026, 12, 12), QTime(9, minute));
    return result;
}

void openFixtureChat(DashboardViewModel &dashboard)
{
    const QString agentId = QStringLiteral("main");
    ChatSessionMetadata meta;
    meta.id = QUuid(QStringLiteral("6f1c3a52-7d7e-4f43-9f4e-2b8d1f0c5a11"));
    meta.agentId = agentId;
    meta.title = QStringLiteral("Weekend trip to Hangzhou");
    SessionNavigationState *navigation = dashboard.sessionState();
    // The same agent id keys the selection, the session list and the messages; with differing ids
    // the selected chat would not be the one holding these messages.
    navigation->setSelectedAgentId(agentId);
    navigation->setSessionsByAgent({{agentId, {meta}}});
    navigation->setSelectedSessionIdByAgent({{agentId, meta.id}});
    dashboard.chatState()->setMessages(
        agentId,
        {message(ChatMessage::ChatRole::user,
                 QStringLiteral("Plan a two-day trip to Hangzhou for the weekend, with West Lake on Saturday."), 2),
         message(ChatMessage::ChatRole::assistant, QStringLiteral("Here is a plan for both days…"), 3),
         message(ChatMessage::ChatRole::user, QStringLiteral("Add a tea house near Longjing village."), 6),
         message(ChatMessage::ChatRole::assistant, QStringLiteral("Added one for Sunday afternoon."), 7),
         message(ChatMessage::ChatRole::user,
                 QStringLiteral("What is the fastest train from Shanghai?\r\nWe leave on Friday evening."), 11)});
}

void setInspector(InspectorColumnState &inspector, bool open)
{
    // toggle() flips the state, so it is called only when the wanted state differs from the
    // present one.
    if (open != inspector.isExpanded())
        inspector.toggle();
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    // Stored before the dashboard is reached, so the prompt counts as answered; the
    // RecommendedExtras scene removes the answer again further down.
    QSettings().setValue(RecommendedExtrasPrompt::answerKey, QStringLiteral("declined"));
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    const Result signedIn = co_await stage.signIn();
    if (!signedIn)
        co_return signedIn;
    const Result shown = co_await stage.waitForRoute(MainContentRouter::Dashboard);
    if (!shown)
        co_return shown;

    // Held weakly because the view model may go away during the waits below.
    QPointer<DashboardViewModel> dashboard = stage.app()->services()->dashboardViewModel();
    DashboardWindowState *window = dashboard->windowState();
    if (window->recommendedExtras()->isPresented())
        window->recommendedExtras()->decline(); // a home without the stored answer
    const bool chatPage = scene != Scene::PlaceholderPage;
    dashboard->selectTab(chatPage ? DashboardTab::Chat : DashboardTab::Skills);
    openFixtureChat(*dashboard);
    // Set for both outcomes, as the inspector is, so the scene does not depend on what the window
    // state held before.
    window->setShowCollabPanel(scene == Scene::PlaceholderPage);
    window->setCollabPanelCollapsed(false);
    const bool inspectorOpen = scene == Scene::ChatWithInspector;
    setInspector(*window->inspector(), inspectorOpen);
    if (inspectorOpen)
        dashboard->previewFileInInspector(QStringLiteral("~/.orvane/workspace/notes/hangzhou-itinerary.md"));
    if (scene == Scene::ChatWithInspector)
        dashboard->showSuccessMessage(QStringLiteral("Chat exported to Documents"));

    const Result settled = co_await stage.waitUntil(
        [dashboard, inspectorOpen] {
            // A vanished dashboard counts as not settled, and so does an inspector at rest in the
            // wrong state.
            const InspectorColumnState *inspector = dashboard ? dashboard->windowState()->inspector() : nullptr;
            return inspector && !inspector->isOpening() && !inspector->isClosing()
                && inspector->isExpanded() == inspectorOpen;
        },
        QStringLiteral("the inspector column to settle"));
    if (!settled || !dashboard)
        co_return settled;

    if (scene == Scene::RecommendedExtras) {
        QSettings().remove(RecommendedExtrasPrompt::answerKey);
        dashboard->windowState()->recommendedExtras()->offerIfUnanswered(true);
    }
    if (scene == Scene::TitlePopover) {
        QObject *panel = stage.window()->findChild<QObject *>(QStringLiteral("sessionTitlePanel"));
        if (!panel || !QMetaObject::invokeMethod(panel, "open"))
            co_return std::unexpected(QStringLiteral("the title chip's panel was not found"));
    }
    // Animations of the toast and overlays run their normal time.
    co_return co_await stage.waitUntil([start = QDateTime::currentMSecsSinceEpoch()] {
        // The start time is taken once, when the lambda is made, so the wait counts from the
        // opened scene.
        return QDateTime::currentMSecsSinceEpoch() - start > 400;
    }, QStringLiteral("the scene's animations"));
}

} // namespace ScreenshotDashboardScenes
