#include "ScreenshotCollabScenes.h"

#include "App/AppServices.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"

namespace ScreenshotCollabScenes {
namespace {

using Result = ScreenshotStage::Result;

CollabSession session(const QString &id, const QString &description, CollabPhase phase, int daysAgo)
{
    CollabSession value;
    value.id = id;
    value.taskDescription = description;
    value.createdAt = QDateTime::currentDateTime().addDays(-daysAgo);
    value.phase = phase;
    return value;
}

CollabSubTask subtask(qint64 id, const QString &title, CollabTaskStatus status)
{
    CollabSubTask task;
    task.id = id;
    task.title = title;
    task.status = status;
    return task;
}

QList<DecomposeStage> stages(const QStringList &labels, DecomposeStage::Status status)
{
    QList<DecomposeStage> list;
    for (qsizetype i = 0; i < labels.size(); ++i)
        list.append({i, labels.at(i), status});
    return list;
}

QList<CollabSession> history()
{
    CollabSession report = session(QStringLiteral("collab-3"), QStringLiteral("Write the release notes for 2.4 and the migration guide"),
                                   CollabPhase::Completed, 1);
    report.subtasks = {subtask(1, QStringLiteral("Collect changes"), {CollabTaskStatus::Kind::completed, {}}),
                       subtask(2, QStringLiteral("Draft notes"), {CollabTaskStatus::Kind::completed, {}}),
                       subtask(3, QStringLiteral("Review"), {CollabTaskStatus::Kind::skipped, {}})};
    CollabSession running = session(QStringLiteral("collab-2"), QStringLiteral("Port the settings page to the new layout"),
                                    CollabPhase::Executing, 2);
    running.subtasks = {subtask(1, QStringLiteral("Layout"), {CollabTaskStatus::Kind::completed, {}}),
                        subtask(2, QStringLiteral("Bindings"), {CollabTaskStatus::Kind::pending, {}})};
    return {report, running,
            session(QStringLiteral("collab-1"), QStringLiteral("Plan the next sprint"), CollabPhase::AwaitingApproval, 4)};
}

CollabPanelState clarifying()
{
    CollabPanelState state;
    state.session = session(QStringLiteral("collab-4"), QStringLiteral("Add a dark mode to the reader app"),
                            CollabPhase::Clarifying, 0);
    state.phase = CollabPhase::Clarifying;
    state.clarifyHistory = {
        {0, QStringLiteral("commander"), QStringLiteral("Should the dark mode follow the system setting, or be a switch of its own?")},
        {1, QStringLiteral("user"), QStringLiteral("Follow the system, with a switch in the settings to override it.")},
        {2, QStringLiteral("commander"), QStringLiteral("Which screens matter most: the library, the reader, or both?")},
    };
    state.sessionHistory = history();
    return state;
}

QList<CollabSubTask> plan()
{
    CollabSubTask tokens = subtask(1, QStringLiteral("Define the dark colour tokens"), {});
    tokens.agentId = QStringLiteral("ui-designer");
    tokens.needsRecruit = true;
    CollabSubTask reader = subtask(2, QStringLiteral("Apply the tokens to the reader"), {});
    reader.role = QStringLiteral("frontend");
    reader.dependsOn = {1};
    CollabSubTask toggle = subtask(3, QStringLiteral("Add the settings switch"), {});
    toggle.dependsOn = {1, 2};
    CollabSubTask check = subtask(4, QStringLiteral("Check contrast on every screen"), {});
    check.agentId = QStringLiteral("qa-reviewer");
    return {tokens, reader, toggle, check};
}

CollabPanelState awaitingApproval()
{
    CollabPanelState state = clarifying();
    state.phase = CollabPhase::AwaitingApproval;
    state.session->phase = CollabPhase::AwaitingApproval;
    state.session->summary = QStringLiteral("4 steps, 2 agents");
    state.session->taskContext = QStringLiteral(
        "Dark mode follows the system setting; a switch in the settings overrides it. The library and the reader "
        "both need it, and every text keeps a contrast of at least 4.5:1.");
    state.clarifyHistory.append({3, QStringLiteral("user"), QStringLiteral("Both, the reader first.")});
    state.researchStages = stages(CollabViewModel::researchStageLabels, DecomposeStage::Status::completed);
    state.decomposeStages = stages(CollabViewModel::decomposeStageLabels, DecomposeStage::Status::completed);
    state.session->subtasks = plan();
    return state;
}

CollabPanelState running()
{
    CollabPanelState state = awaitingApproval();
    state.phase = CollabPhase::Executing;
    state.session->phase = CollabPhase::Executing;
    state.isRunning = true;
    state.clarifyHistory.clear();
    QList<CollabSubTask> tasks = plan();
    tasks[0].status.kind = CollabTaskStatus::Kind::completed;
    tasks[0].result = QStringLiteral("Tokens written to theme/dark.json.");
    tasks[0].elapsedTime = 184.2;
    tasks[1].status.kind = CollabTaskStatus::Kind::inProgress;
    tasks[2].status = CollabTaskStatus::failed(QStringLiteral("The agent stopped after the time-out."));
    tasks[2].elapsedTime = 1200;
    state.session->subtasks = tasks;
    state.progressText = QStringLiteral("1/4");
    state.recruitEntries = {{QStringLiteral("ui-designer"), RecruitEntry::Status::recruited},
                            {QStringLiteral("frontend"), RecruitEntry::Status::ready},
                            {QStringLiteral("main"), RecruitEntry::Status::ready},
                            {QStringLiteral("qa-reviewer"), RecruitEntry::Status::failed}};
    TaskProgressInfo live;
    live.startTime = QDateTime::currentDateTime().addSecs(-95);
    live.outputLineCount = 48;
    live.lastOutputTime = QDateTime::currentDateTime();
    live.agentProgress = QStringLiteral("Reading reader/ReaderView.qml\nReplacing 14 colour literals\nUpdating the page header");
    live.discoveredFiles = {QStringLiteral("reader/ReaderView.qml"), QStringLiteral("reader/PageHeader.qml")};
    state.taskProgress.insert(2, live);
    return state;
}

CollabPanelState completed()
{
    CollabPanelState state = running();
    state.phase = CollabPhase::Completed;
    state.session->phase = CollabPhase::Completed;
    state.isRunning = false;
    // As reopened after a restart: the stage lists live in memory only.
    state.researchStages.clear();
    state.decomposeStages.clear();
    state.recruitEntries.clear();
    state.taskProgress.clear();
    for (CollabSubTask &task : state.session->subtasks) {
        task.status = {CollabTaskStatus::Kind::completed, {}};
        task.result = task.result.value_or(QStringLiteral("Done."));
    }
    state.progressText = QStringLiteral("4/4");
    state.session->finalResult = QStringLiteral(
        "## Dark mode\n\nThe reader and the library follow the system appearance; Settings > Appearance overrides it.\n"
        "- 2 new colour tokens files\n- 31 literals replaced\n- every text checked at 4.5:1 or more");
    return state;
}

CollabPanelState stateOf(Scene scene)
{
    switch (scene) {
    case Scene::Empty:
        return {};
    case Scene::History: {
        CollabPanelState state;
        state.sessionHistory = history();
        return state;
    }
    case Scene::Clarifying:
        return clarifying();
    case Scene::AwaitingApproval:
        return awaitingApproval();
    case Scene::Running:
    case Scene::Settings:
        return running();
    case Scene::Completed:
        break;
    }
    return completed();
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto signingIn = stage.signInToDashboard();
    const Result shown = co_await std::move(signingIn);
    if (!shown)
        co_return shown;
    AppServices *services = stage.app()->services();
    services->dashboardViewModel()->windowState()->setShowCollabPanel(true);
    CollabPanelViewModel *panel = services->dashboardPages()->collabPanel();
    // The panel's controls do nothing here: the scene shows states, it runs no engine.
    panel->present(stateOf(scene), CollabPanelActions{});
    panel->setCustomTimeoutHours(scene == Scene::Settings ? QStringLiteral("1.5") : QString());
    panel->setShowConfigPopover(scene == Scene::Settings);
    auto waiting = stage.waitForPage(QStringLiteral("collabWindowView"));
    co_return co_await std::move(waiting);
}

} // namespace ScreenshotCollabScenes
