/*
 * Runs the page's actions as coroutines: each sends a command line to the core, awaits it, reports
 * the outcome and reloads the job list. Adding and changing a job hold the busy mark from before
 * the command until after the reload. The start methods look up the job or draft and launch a
 * coroutine without waiting for it. Since the page may be destroyed during a wait, each coroutine
 * checks a guarded pointer after it resumes and before it touches members.
 */
#include "Features/Cron/ViewModels/CronPageViewModel.h"

#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Models/CronExpression.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobListModel.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Localization/I18n.h"

#include <QPointer>

namespace {

const QString mainAgentId = QStringLiteral("main");
const QString conversationTarget = QStringLiteral("conversation");

} // namespace

CronPageViewModel::CronPageViewModel(CronPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_jobs(new CronJobsViewModel(this))
{
    // Uses the member, because the constructor parameter has already been moved from.
    m_jobs->jobList()->setLabels({m_operations.agentName, m_operations.conversationTitle});
}

void CronPageViewModel::setPerformingAction(bool performing)
{
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    Q_EMIT isPerformingActionChanged();
}

QCoro::Task<> CronPageViewModel::loadJobs()
{
    QPointer<CronPageViewModel> self(this);
    // Only one load runs at a time; a second call ends here without running a command.
    if (!m_jobs->beginLoad())
        co_return;
    auto run = m_operations.core.runCommand(CronJobCommands::listCommand, CronJobCommands::listTimeoutSeconds);
    const ShellResult result = co_await std::move(run);
    if (!self)
        co_return;
    // The exit status is not passed on: whether the load succeeded depends on the output alone.
    m_jobs->finishLoad(result.output);
}

// Returns the reason for a failure, or nothing when the job was added or the page is gone. The job
// is taken by value because it is filled in here and must outlive the waits.
QCoro::Task<std::optional<QString>> CronPageViewModel::addJob(CronJobCommands::NewJob job)
{
    QPointer<CronPageViewModel> self(this);
    // Checked before the busy mark is set, so a refused expression returns without having to clear
    // it.
    if (const auto checked = CronExpression::check(job.schedule); !checked)
        co_return checked.error().localizedDescription();
    m_operations.setBusy(true);
    // The agent must be settled first, since the dedicated target below is built from its id.
    if (job.agentId.isEmpty())
        job.agentId = mainAgentId;
    std::optional<QUuid> conversation;
    // An empty target counts as "conversation": the job gets a chat of its own under a new id.
    // "isolated" and "main" pass through unchanged and leave conversation unset.
    if (job.sessionTarget.isEmpty() || job.sessionTarget == conversationTarget) {
        conversation = QUuid::createUuid();
        job.sessionTarget = CronConversationBinding::dedicatedTarget(job.agentId, *conversation);
    }
    auto run = m_operations.core.runCommand(CronJobCommands::addCommand(job), CronJobCommands::changeTimeoutSeconds);
    const ShellResult result = co_await std::move(run);
    if (!self)
        co_return std::nullopt;
    std::optional<QString> failure;
    if (CronJobCommands::addFailed(result.output, result.succeeded())) {
        failure = I18n::format(QStringLiteral("dashboard.cron.toast.addFailed"), std::nullopt,
                               {result.output.value_or(QString()).trimmed()});
    } else {
        // The chat is saved only once the core has accepted the job, so a failed add leaves no
        // chat behind.
        if (conversation)
            m_operations.saveConversation(job.name, job.agentId, *conversation);
        m_operations.core.showSuccess(I18n::format(QStringLiteral("dashboard.cron.toast.created"), std::nullopt, {job.name}));
    }
    // The reload follows a failed add too, and the page stays busy until it ends.
    auto reload = loadJobs();
    co_await std::move(reload);
    if (!self)
        co_return failure;
    m_operations.setBusy(false);
    co_return failure;
}

// The job is a copy held by the coroutine, because the reload replaces the list it came from.
QCoro::Task<> CronPageViewModel::changeJob(CronJobCommands::Change change, CronJobInfo job)
{
    QPointer<CronPageViewModel> self(this);
    m_operations.setBusy(true);
    auto run = m_operations.core.runCommand(CronJobCommands::changeCommand(change, job.cronId),
                                       CronJobCommands::changeTimeoutSeconds);
    const ShellResult result = co_await std::move(run);
    if (!self)
        co_return;
    if (CronJobCommands::changeFailed(result.output, result.succeeded()))
        m_operations.core.showError(
            I18n::format(CronJobCommands::failureKey(change), std::nullopt, {result.output.value_or(QString())}));
    else
        m_operations.core.showSuccess(I18n::format(CronJobCommands::successKey(change), std::nullopt, {job.name}));
    auto reload = loadJobs();
    co_await std::move(reload);
    if (!self)
        co_return;
    m_operations.setBusy(false);
}

void CronPageViewModel::startLoadCronJobs()
{
    // The task is dropped on purpose: a QCoro task starts running when called and continues
    // without its handle.
    loadJobs();
}

void CronPageViewModel::presentAddCronJobSheet()
{
    m_jobs->addJobDraft()->present(m_operations.loadAgents());
}

void CronPageViewModel::startAddCronJobFromDraft()
{
    submitDraft();
}

QCoro::Task<> CronPageViewModel::submitDraft()
{
    // The draft is owned through this page, so it is null after the wait if the page is gone, and
    // the empty result of addJob is then not taken for success.
    QPointer<AddCronJobDraft> draft(m_jobs->addJobDraft());
    auto add = addJob({draft->name(), draft->schedule(), draft->timezone(), draft->selectedAgentId(),
                       draft->sessionTarget(), draft->message()});
    const std::optional<QString> failure = co_await std::move(add);
    if (!draft)
        co_return;
    // A failed add keeps what was typed, with the reason, for another try.
    if (failure)
        draft->setSubmitError(*failure);
    else
        draft->setIsPresented(false);
}

void CronPageViewModel::startToggleCronJob(const QString &jobId)
{
    const auto job = m_jobs->job(jobId);
    if (!job)
        return;
    // The direction comes from the job as last loaded: an enabled job is disabled, a disabled one
    // enabled.
    changeJob(job->enabled ? CronJobCommands::Change::disable : CronJobCommands::Change::enable, *job);
}

void CronPageViewModel::startRemoveCronJob(const QString &jobId)
{
    // An id that matches no current row does nothing.
    if (const auto job = m_jobs->job(jobId))
        changeJob(CronJobCommands::Change::remove, *job);
}

void CronPageViewModel::openCronConversation(const QString &jobId)
{
    if (const auto job = m_jobs->job(jobId))
        m_operations.openConversation(*job);
}
