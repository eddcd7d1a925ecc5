/*
 * Seeds the collaboration panel with ready-made states, so that a scene can be captured without
 * running a collaboration. reach() installs the core, signs in, opens the panel, hands it the
 * state stateOf() picks and waits for the view. The phases build on each other by copy:
 * awaitingApproval() extends clarifying(), running() extends that, and interrupted() and
 * completed() both start from running(). A change to an earlier builder therefore shows in the
 * later scenes unless they overwrite or clear it.
 */
#include "ScreenshotCollabScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/Collab/Engine/CollabPlan.h"
#include "Features/Collab/Panel/CollabPanelSettings.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Localization/I18n.h"

using namespace Qt::StringLiterals;

namespace ScreenshotCollabScenes {
namespace {

using Result = ScreenshotStage::Result;

// What the user and the commander wrote, in the language the scene is shown in.
QString scene(const char16_t *english, const char16_t *chinese)
{
    // Only the prefix is tested, so zh, zh-CN and zh-Hant pick the Chinese text and other locales
    // the English one. The locale is read on each call, so a state has to be built after the
    // language is set.
    return QString::fromUtf16(I18n::currentLocaleIdentifier().startsWith(u"zh"_s) ? chinese : english);
}

// The time is counted back from now, so an entry's age is the same whenever the run happens:
// daysAgo 1 is this time yesterday.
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

// Numbers the stages from 0 in label order and gives them all the same status; without labels the
// list is empty.
QList<DecomposeStage> stages(const QStringList &labels, DecomposeStage::Status status)
{
    QList<DecomposeStage> list;
    for (qsizetype i = 0; i < labels.size(); ++i)
        list.append({i, labels.at(i), status});
    return list;
}

// Newest first: 1, 2 and 4 days old, each in another phase. clarifying() puts this list into its
// state too, and the later phases inherit it from there.
QList<CollabSession> history()
{
    CollabSession report = session(QStringLiteral("collab-3"), scene(u"Write the release notes for 2.4 and the migration guide", u"编写 2.4 版发布说明和迁移指南"),
                                   CollabPhase::Completed, 1);
    report.subtasks = {subtask(1, scene(u"Collect changes", u"收集变更"), {CollabTaskStatus::Kind::completed, {}}),
                       subtask(2, scene(u"Draft notes", u"起草说明"), {CollabTaskStatus::Kind::completed, {}}),
                       subtask(3, scene(u"Review", u"审阅"), {CollabTaskStatus::Kind::skipped, {}})};
    CollabSession running = session(QStringLiteral("collab-2"), scene(u"Port the settings page to the new layout", u"将设置页迁移到新布局"),
                                    CollabPhase::Executing, 2);
    running.subtasks = {subtask(1, scene(u"Layout", u"布局"), {CollabTaskStatus::Kind::completed, {}}),
                        subtask(2, scene(u"Bindings", u"绑定"), {CollabTaskStatus::Kind::pending, {}})};
    return {report, running,
            session(QStringLiteral("collab-1"), scene(u"Plan the next sprint", u"规划下一个迭代"), CollabPhase::AwaitingApproval, 4)};
}

// The base of the later phases. They dereference session without checking it, so it has to be set
// here.
CollabPanelState clarifying()
{
    CollabPanelState state;
    state.session = session(QStringLiteral("collab-4"), scene(u"Add a dark mode to the reader app", u"为阅读器应用添加深色模式"),
                            CollabPhase::Clarifying, 0);
    // The phase is held twice, by the state and by its session; a builder that moves to another
    // phase changes both.
    state.phase = CollabPhase::Clarifying;
    // Entries are numbered from 0 in the order spoken. The last one is an open question, which
    // awaitingApproval() answers with entry 3.
    state.clarifyHistory = {
        {0, QStringLiteral("commander"), scene(u"Should the dark mode follow the system setting, or be a switch of its own?", u"深色模式应跟随系统设置，还是单独提供开关？")},
        {1, QStringLiteral("user"), scene(u"Follow the system, with a switch in the settings to override it.", u"跟随系统，并在设置中提供开关覆盖。")},
        {2, QStringLiteral("commander"), scene(u"Which screens matter most: the library, the reader, or both?", u"哪些页面最重要：书库、阅读器，还是两者？")},
    };
    state.sessionHistory = history();
    return state;
}

// The sub-tasks differ in how they are assigned: 1 and 4 name an agent, 2 only a role, and 3
// neither.
QList<CollabSubTask> plan()
{
    CollabSubTask tokens = subtask(1, scene(u"Define the dark colour tokens", u"定义深色颜色变量"), {});
    tokens.agentId = QStringLiteral("ui-designer");
    tokens.needsRecruit = true;
    CollabSubTask reader = subtask(2, scene(u"Apply the tokens to the reader", u"将颜色变量应用到阅读器"), {});
    reader.role = QStringLiteral("frontend");
    reader.dependsOn = {1};
    CollabSubTask toggle = subtask(3, scene(u"Add the settings switch", u"添加设置开关"), {});
    // These are sub-task ids, not list positions. Sub-task 3 waits for 1 and 2, and 2 waits for 1,
    // so the three form a chain while 4 depends on nothing.
    toggle.dependsOn = {1, 2};
    CollabSubTask check = subtask(4, scene(u"Check contrast on every screen", u"检查每个页面的对比度"), {});
    check.agentId = QStringLiteral("qa-reviewer");
    return {tokens, reader, toggle, check};
}

CollabPanelState awaitingApproval()
{
    CollabPanelState state = clarifying();
    state.phase = CollabPhase::AwaitingApproval;
    state.session->phase = CollabPhase::AwaitingApproval;
    state.session->summary = scene(u"4 steps, 4 agents", u"4 个步骤，4 个智能体");
    state.session->taskContext = scene(
        u"Dark mode follows the system setting; a switch in the settings overrides it. The library and the reader "
        u"both need it, and every text keeps a contrast of at least 4.5:1.",
        u"深色模式跟随系统设置，设置中的开关可以覆盖。书库和阅读器都需要，所有文字的对比度至少为 4.5:1。");
    state.clarifyHistory.append({3, QStringLiteral("user"), scene(u"Both, the reader first.", u"都需要，先做阅读器。")});
    // The labels come from CollabPlan instead of being written out here, so the scene follows that
    // list when it changes.
    state.researchStages = stages(CollabPlan::researchStageLabels(), DecomposeStage::Status::completed);
    state.decomposeStages = stages(CollabPlan::decomposeStageLabels(), DecomposeStage::Status::completed);
    state.session->subtasks = plan();
    return state;
}

// Puts different outcomes on one screen: sub-task 1 completed, 2 in progress, 3 failed, and 4 as
// plan() made it.
CollabPanelState running()
{
    CollabPanelState state = awaitingApproval();
    state.phase = CollabPhase::Executing;
    state.session->phase = CollabPhase::Executing;
    state.isRunning = true;
    // Cleared here, the questions and answers are also gone from interrupted() and completed().
    state.clarifyHistory.clear();
    // Edited by index below and then stored as a whole; ids start at 1, so tasks[0] is sub-task 1
    // and tasks[2] is sub-task 3.
    QList<CollabSubTask> tasks = plan();
    tasks[0].status.kind = CollabTaskStatus::Kind::completed;
    tasks[0].result = scene(u"Tokens written to theme/dark.json.", u"颜色变量已写入 theme/dark.json。");
    tasks[0].elapsedTime = 184.2;
    tasks[1].status.kind = CollabTaskStatus::Kind::inProgress;
    tasks[2].status = CollabTaskStatus::failed(scene(u"The agent stopped after the time-out.", u"Agent 在超时后停止。"));
    tasks[2].elapsedTime = 1200;
    state.session->subtasks = tasks;
    // Fixed text, not a count: one of the four sub-tasks is completed, so it has to change
    // together with the statuses above.
    state.progressText = QStringLiteral("1/4");
    state.recruitEntries = {{QStringLiteral("ui-designer"), RecruitEntry::Status::recruited},
                            {QStringLiteral("frontend"), RecruitEntry::Status::ready},
                            {QStringLiteral("main"), RecruitEntry::Status::ready},
                            {QStringLiteral("qa-reviewer"), RecruitEntry::Status::failed}};
    TaskProgressInfo live;
    // Start and last output are relative to now, so the sub-task looks 95 seconds old and still
    // active whenever the scene is reached.
    live.startTime = QDateTime::currentDateTime().addSecs(-95);
    live.outputLineCount = 48;
    live.lastOutputTime = QDateTime::currentDateTime();
    live.agentProgress = scene(u"Reading reader/ReaderView.qml\nReplacing 14 colour literals\nUpdating the page header", u"读取 reader/ReaderView.qml\n替换 14 处颜色常量\n更新页眉");
    live.discoveredFiles = {QStringLiteral("reader/ReaderView.qml"), QStringLiteral("reader/PageHeader.qml")};
    // The key is the sub-task's id: 2 is tasks[1], the one in progress, whereas index 2 would be
    // the failed one.
    state.taskProgress.insert(2, live);
    return state;
}

// As the app finds it after it was killed mid-run: the running sub-task failed as interrupted.
CollabPanelState interrupted()
{
    CollabPanelState state = running();
    // The phase stays Executing; the two flags are what tell this state from a live run.
    state.isRunning = false;
    state.isInterrupted = true;
    state.researchStages.clear();
    state.decomposeStages.clear();
    state.recruitEntries.clear();
    state.taskProgress.clear();
    // Index 1 is the sub-task running() left in progress. The others keep their status, so this
    // state shows two failures with different reasons.
    state.session->subtasks[1].status = CollabTaskStatus::failed(CollabViewModel::interruptedReason());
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
    // Each sub-task becomes completed, including the failed one, whose reason goes with its old
    // status.
    for (CollabSubTask &task : state.session->subtasks) {
        task.status = {CollabTaskStatus::Kind::completed, {}};
        // Sub-task 1 keeps the result running() gave it; the other three have none and get the
        // short default.
        task.result = task.result.value_or(scene(u"Done.", u"已完成。"));
    }
    state.progressText = QStringLiteral("4/4");
    state.session->finalResult = scene(
        u"## Dark mode\n\nThe reader and the library follow the system appearance; Settings > Appearance overrides it.\n\n"
        u"- 2 new colour tokens files\n- 31 literals replaced\n- every text checked at 4.5:1 or more",
        u"## 深色模式\n\n阅读器和书库跟随系统外观；可在 设置 > 外观 中覆盖。\n\n"
        u"- 新增 2 个颜色变量文件\n- 替换 31 处常量\n- 所有文字的对比度均不低于 4.5:1");
    return state;
}

// The parameter hides the scene() text helper in this function, so translated texts belong in the
// builders it calls.
CollabPanelState stateOf(Scene scene)
{
    switch (scene) {
    case Scene::Empty:
        return {};
    case Scene::History: {
        CollabPanelState state;
        state.sessionHistory = history();
        state.unreadableSessions = {{QStringLiteral("collab-0/session.json"), QStringLiteral("not a JSON object")}};
        return state;
    }
    case Scene::Clarifying:
        return clarifying();
    case Scene::AwaitingApproval:
        return awaitingApproval();
    case Scene::Running:
    // Shares the running state; reach() makes the difference by opening the popover over it.
    case Scene::Settings:
        return running();
    case Scene::Interrupted:
        return interrupted();
    case Scene::Completed:
        break;
    }
    return completed();
}

} // namespace

// Stops at the first step that fails and passes its error on. The task keeps only a reference to
// the stage, so the stage has to outlive it.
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
    services->dashboardWindow().windowState->setShowCollabPanel(true);
    CollabPanelViewModel *panel = services->dashboardPages()->collabPanel();
    // The panel's controls do nothing here: the scene shows states, it runs no engine.
    panel->present(stateOf(scene), CollabPanelActions{});
    // Both settings are written for every scene, not just for Settings, so a popover or time-out
    // left by an earlier scene on the same panel does not carry over.
    panel->settings()->setCustomTimeoutHours(scene == Scene::Settings ? QStringLiteral("1.5") : QString());
    panel->settings()->setShowConfigPopover(scene == Scene::Settings);
    auto waiting = stage.waitForPage(QStringLiteral("collabWindowView"));
    co_return co_await std::move(waiting);
}

// The lambdas capture nothing and only pass on the task of reach(); a new scene needs a value in
// Scene, a case in stateOf() and an entry here.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("collab-empty"), QStringLiteral("Collaboration panel: no collaboration yet"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Empty); });
    registry.add(QStringLiteral("collab-history"), QStringLiteral("Collaboration panel: the list of earlier collaborations"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::History); });
    registry.add(QStringLiteral("collab-clarifying"), QStringLiteral("Collaboration panel: the commander's questions"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Clarifying); });
    registry.add(QStringLiteral("collab-approval"), QStringLiteral("Collaboration panel: the plan waiting for approval with its task cards"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::AwaitingApproval); });
    registry.add(QStringLiteral("collab-running"), QStringLiteral("Collaboration panel: a running plan with live task cards and the cancel-all bar"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Running); });
    registry.add(QStringLiteral("collab-settings"), QStringLiteral("Collaboration panel: the commander settings popover"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Settings); });
    registry.add(QStringLiteral("collab-interrupted"),
                 QStringLiteral("Collaboration panel: a collaboration interrupted by a restart, with Retry and Cancel All"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Interrupted); });
    registry.add(QStringLiteral("collab-completed"), QStringLiteral("Collaboration panel: the final summary"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Completed); });
}

} // namespace ScreenshotCollabScenes
