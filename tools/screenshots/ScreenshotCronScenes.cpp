/*
 * Brings the scheduled-jobs page to a state worth capturing, with real jobs stored in the core
 * instead of seeded view models. reach() creates the jobs before signing in, opens the page, waits
 * until the list has loaded and, for the sheet scenes, fills in a draft. Scenes go through the
 * same steps and leave at different points: Jobs after the list, the two plain sheet scenes after
 * the draft, and AgentPicker after its popup has opened.
 */
#include "ScreenshotCronScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Services/CronJobCommands.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

namespace ScreenshotCronScenes {
namespace {

using Result = ScreenshotStage::Result;

// Three jobs made through the core's CLI; the weekly one is then disabled.
QCoro::Task<Result> createJobs(ScreenshotStage &stage)
{
    // The id is fixed, so the job is bound to the same conversation in each run.
    const QString conversation = CronConversationBinding::dedicatedTarget(
        QStringLiteral("main"), QUuid::fromString(QStringLiteral("8c1f2a60-7b9e-4c1d-a3f2-0e4b5c6d7e8f")));
    // The order matters: the job disabled below is the last one here. The schedules read 09:00
    // from Monday to Friday, every half hour from 08:00 to 18:30, and Friday at 17:00, each in its
    // own time zone. The three also differ in conversation: a dedicated one, isolated and main.
    const QList<CronJobCommands::NewJob> jobs{
        {QStringLiteral("Morning briefing"), QStringLiteral("0 9 * * 1-5"), QStringLiteral("Asia/Shanghai"),
         QStringLiteral("main"), conversation,
         QStringLiteral("Summarise yesterday's notes and list today's meetings.\nKeep it under ten lines.\n"
                        "Mention anything overdue.")},
        {QStringLiteral("Inbox sweep"), QStringLiteral("*/30 8-18 * * *"), QStringLiteral("UTC"), QStringLiteral("main"),
         QStringLiteral("isolated"), QString()},
        {QStringLiteral("Weekly report"), QStringLiteral("0 17 * * 5"), QStringLiteral("Europe/Berlin"),
         QStringLiteral("main"), QStringLiteral("main"), QStringLiteral("Draft the weekly status report.")},
    };
    OrvaneService *service = stage.app()->services()->orvaneService();
    // Each appearance renders in the same home: the jobs are made once.
    auto listing = service->runCommandDetailed(CronJobCommands::listCommand, CronJobCommands::listTimeoutSeconds);
    const ShellResult listed = co_await std::move(listing);
    // Any listed job counts as the set being there already. Output that cannot be parsed counts as
    // an empty list, so the jobs are then added.
    if (!CronJobCommands::parseCronJobList(listed.output).value_or(QList<CronJobInfo>()).isEmpty())
        co_return Result{};
    QString lastJobId;
    // One at a time: each command is awaited before the next starts, and the first refusal ends
    // the loop with the job's name and the core's output.
    for (const CronJobCommands::NewJob &job : jobs) {
        auto adding = service->runCommandDetailed(CronJobCommands::addCommand(job), CronJobCommands::changeTimeoutSeconds);
        const ShellResult added = co_await std::move(adding);
        if (!added.succeeded())
            co_return std::unexpected(QStringLiteral("the stand-in core refused job %1: %2")
                                          .arg(job.name, added.output.value_or(QString())));
        const QJsonObject printed = QJsonDocument::fromJson(added.output.value_or(QString()).toUtf8()).object();
        // The id is read from an answer shaped like {"job": {"id": "..."}}. It is overwritten on
        // each pass, so after the loop it belongs to the weekly report.
        lastJobId = printed.value(QStringLiteral("job")).toObject().value(QStringLiteral("id")).toString();
    }
    const QString disable = CronJobCommands::changeCommand(CronJobCommands::Change::disable, lastJobId);
    auto disabling = service->runCommandDetailed(disable, CronJobCommands::changeTimeoutSeconds);
    const ShellResult disabled = co_await std::move(disabling);
    if (!disabled.succeeded())
        co_return std::unexpected(QStringLiteral("the stand-in core did not disable the weekly job"));
    co_return Result{};
}

// Works on the sheet's items directly, so the add-job sheet has to be open already.
QCoro::Task<Result> openAgentPicker(ScreenshotStage &stage)
{
    QQuickItem *picker = ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("agentPicker"));
    // Stays null when the picker is missing or has no popup object, so both cases end in the same
    // error.
    QObject *popup = picker ? picker->property("popup").value<QObject *>() : nullptr;
    if (!popup)
        co_return std::unexpected(QStringLiteral("the add-job sheet has no agent picker"));
    QMetaObject::invokeMethod(popup, "open");
    // Waits for the popup to report itself open instead of relying on the call alone, so the
    // capture does not come too early.
    auto shown = stage.waitUntil([popup] { return popup->property("opened").toBool(); },
                                 QStringLiteral("the agent list to open"));
    co_return co_await std::move(shown);
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto creating = createJobs(stage);
    const Result created = co_await std::move(creating);
    if (!created)
        co_return created;
    auto showing = stage.signInToDashboard();
    const Result shown = co_await std::move(showing);
    if (!shown)
        co_return shown;
    auto stopping = stage.settleGatewayStopped();
    const Result stopped = co_await std::move(stopping);
    if (!stopped)
        co_return stopped;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    dashboard->selectTab(DashboardTab::TasksLogs);
    auto listing = stage.waitForItem(QStringLiteral("cronJobRow"));
    const Result listed = co_await std::move(listing);
    if (!listed)
        co_return listed;
    CronPageViewModel *page = stage.app()->services()->dashboardPages()->automationPage();
    CronJobsViewModel *jobs = page->jobs();
    // Rows may already be there while a load is still going on, so the row and the end of loading
    // are both awaited.
    auto settling = stage.waitUntil([jobs] { return !jobs->isLoadingCronJobs(); }, QStringLiteral("the job list to load"));
    const Result settled = co_await std::move(settling);
    // The list scene ends here; a failed wait takes the same way out with its error.
    if (!settled || scene == Scene::Jobs)
        co_return settled;

    page->presentAddCronJobSheet();
    AddCronJobDraft *draft = jobs->addJobDraft();
    draft->setName(QStringLiteral("Daily standup notes"));
    // The refused expression has four fields where cron takes five, and its minute 61 is beyond
    // 59. The accepted one means 09:30 from Monday to Friday.
    draft->setSchedule(scene == Scene::AddSheetRefused ? QStringLiteral("61 9 * *") : QStringLiteral("30 9 * * 1-5"));
    // Waits for the item that proves the right outcome: the problem text for the refused schedule,
    // the message field otherwise.
    auto opening = stage.waitForItem(scene == Scene::AddSheetRefused ? QStringLiteral("scheduleProblem")
                                                                      : QStringLiteral("messageArea"));
    const Result opened = co_await std::move(opening);
    if (!opened || scene != Scene::AgentPicker)
        co_return opened;
    co_return co_await openAgentPicker(stage);
}

// The key is the scene's name in the run and the second text its description; each entry only
// binds one Scene value to reach().
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("cron"), QStringLiteral("Scheduled jobs page: three jobs, one disabled, one with its own conversation"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Jobs); });
    registry.add(QStringLiteral("cron-add"), QStringLiteral("Scheduled jobs page: the add-job sheet with a name and expression"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::AddSheet); });
    registry.add(QStringLiteral("cron-add-refused"),
                 QStringLiteral("Scheduled jobs page: the add-job sheet refusing an expression, the reason beside the field"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::AddSheetRefused);
                 });
    registry.add(QStringLiteral("cron-add-agents"), QStringLiteral("Scheduled jobs page: the add-job sheet with its agent list open"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::AgentPicker); });
}

} // namespace ScreenshotCronScenes
