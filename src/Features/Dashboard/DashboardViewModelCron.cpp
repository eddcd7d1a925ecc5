// The core's scheduled jobs as the dashboard loads and changes them, and the
// chats of the app's own that jobs send their runs into.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Models/CronConversationHistory.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"

namespace {

const QString mainAgent = QStringLiteral("main");
const QString conversationTarget = QStringLiteral("conversation");

// A service that is gone runs nothing: the result says so.
QCoro::Task<ShellResult> runCronCommand(QPointer<OrvaneService> service, QString command, double timeoutSeconds)
{
    if (!service)
        co_return ShellResult{};
    auto task = service->runCommandDetailed(command, timeoutSeconds);
    ShellResult result = co_await task;
    co_return result;
}

ChatSession cronSessionRecord(const QUuid &id, const QString &agentId, const QString &title)
{
    ChatSession session;
    session.id = id;
    session.agentId = agentId;
    session.title = title;
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.updatedAt = session.createdAt;
    return session;
}

} // namespace

QCoro::Task<> DashboardViewModel::loadCronJobs()
{
    QPointer<CronJobsViewModel> jobs(m_cronJobsViewModel);
    if (!jobs->beginLoad())
        co_return;
    auto run = runCronCommand(m_orvaneService, CronJobCommands::listCommand, CronJobCommands::listTimeoutSeconds);
    const ShellResult result = co_await run;
    if (!jobs)
        co_return;
    jobs->finishLoad(result.output);
}

QCoro::Task<> DashboardViewModel::addCronJob(QString name, QString schedule, QString timezone, QString agentId,
                                             QString message, QString sessionTarget)
{
    QPointer<DashboardViewModel> self(this);
    setIsPerformingAction(true);
    const QString agent = agentId.isEmpty() ? mainAgent : agentId;
    const QString target = sessionTarget.isEmpty() || sessionTarget == conversationTarget
                               ? bindCronConversation(name, agent)
                               : sessionTarget;
    const QString command = CronJobCommands::addCommand({name, schedule, timezone, agent, target, message});
    auto run = runCronCommand(m_orvaneService, command, CronJobCommands::changeTimeoutSeconds);
    const ShellResult result = co_await run;
    if (!self)
        co_return;
    if (CronJobCommands::addFailed(result.output, result.succeeded()))
        showErrorMessage(I18n::format(QStringLiteral("dashboard.cron.toast.addFailed"), std::nullopt,
                                      {result.output.value_or(QString())}));
    else
        showSuccessMessage(I18n::format(QStringLiteral("dashboard.cron.toast.created"), std::nullopt, {name}));
    auto reload = loadCronJobs();
    co_await reload;
    if (!self)
        co_return;
    setIsPerformingAction(false);
}

QString DashboardViewModel::bindCronConversation(const QString &name, const QString &agentId)
{
    const QString title = I18n::format(QStringLiteral("dashboard.cron.sessionTitle"), std::nullopt, {name});
    const ChatSession session = cronSessionRecord(QUuid::createUuid(), agentId, title);
    chatSessionStore()->saveSession(session);
    rebuildSessionsMirror();
    return CronConversationBinding::dedicatedTarget(agentId, session.id);
}

QCoro::Task<> DashboardViewModel::enableCronJob(CronJobInfo job)
{
    return changeCronJob(CronJobCommands::Change::enable, std::move(job));
}

QCoro::Task<> DashboardViewModel::disableCronJob(CronJobInfo job)
{
    return changeCronJob(CronJobCommands::Change::disable, std::move(job));
}

QCoro::Task<> DashboardViewModel::removeCronJob(CronJobInfo job)
{
    return changeCronJob(CronJobCommands::Change::remove, std::move(job));
}

QCoro::Task<> DashboardViewModel::changeCronJob(CronJobCommands::Change change, CronJobInfo job)
{
    QPointer<DashboardViewModel> self(this);
    setIsPerformingAction(true);
    auto run = runCronCommand(m_orvaneService, CronJobCommands::changeCommand(change, job.cronId),
                              CronJobCommands::changeTimeoutSeconds);
    const ShellResult result = co_await run;
    if (!self)
        co_return;
    if (CronJobCommands::changeFailed(result.output, result.succeeded()))
        showErrorMessage(
            I18n::format(CronJobCommands::failureKey(change), std::nullopt, {result.output.value_or(QString())}));
    else
        showSuccessMessage(I18n::format(CronJobCommands::successKey(change), std::nullopt, {job.name}));
    auto reload = loadCronJobs();
    co_await reload;
    if (!self)
        co_return;
    setIsPerformingAction(false);
}

void DashboardViewModel::openCronConversation(const CronJobInfo &job)
{
    const auto conversation = CronConversationBinding::parse(job.sessionTarget);
    if (!conversation)
        return;
    if (!chatSessionStore()->loadSession(conversation->sessionId)) {
        chatSessionStore()->saveSession(cronSessionRecord(conversation->sessionId, conversation->agentId, job.name));
        rebuildSessionsMirror();
    }
    selectTab(DashboardTab::Chat);
    switchSession(conversation->sessionId, conversation->agentId);
    hydrateCronConversation(conversation->sessionId, conversation->agentId);
}

QCoro::Task<> DashboardViewModel::hydrateCronConversation(QUuid sessionId, QString agentId)
{
    QPointer<DashboardViewModel> self(this);
    const QString sessionKey = m_chatViewModel->sessionKeyForAgent(agentId, sessionId);
    auto fetch = m_gatewayClient->fetchChatRecoverySnapshot(sessionKey);
    const std::optional<GatewayChatRecoverySnapshot> snapshot = co_await fetch;
    if (!self || !snapshot)
        co_return;
    ChatSession session = chatSessionStore()->loadSession(sessionId).value_or(
        cronSessionRecord(sessionId, agentId, ChatSession::defaultTitle()));
    const QList<ChatMessage> replies =
        CronConversationHistory::repliesToAppend(session.messages, snapshot->assistantMessages, agentId);
    if (replies.isEmpty())
        co_return;
    session.messages.append(replies);
    session.updatedAt = QDateTime::currentDateTimeUtc();
    chatSessionStore()->saveSession(session);
    rebuildSessionsMirror();
    // A chat the user has left meanwhile is saved but not shown.
    if (sessionState()->selectedSessionIdByAgent().value(agentId) == sessionId)
        chatState()->setMessages(agentId, session.messages);
}

void DashboardViewModel::startLoadCronJobs()
{
    loadCronJobs();
}

void DashboardViewModel::presentAddCronJobSheet()
{
    loadAvailableAgents();
    m_cronJobsViewModel->addJobDraft()->present(sessionState()->availableAgents());
}

void DashboardViewModel::startAddCronJobFromDraft()
{
    submitCronJobDraft();
}

QCoro::Task<> DashboardViewModel::submitCronJobDraft()
{
    QPointer<AddCronJobDraft> draft(m_cronJobsViewModel->addJobDraft());
    auto add = addCronJob(draft->name(), draft->schedule(), draft->timezone(), draft->selectedAgentId(),
                          draft->message(), draft->sessionTarget());
    co_await add;
    // The sheet closes whatever the outcome.
    if (draft)
        draft->setIsPresented(false);
}

void DashboardViewModel::startToggleCronJob(const QString &jobId)
{
    const auto job = m_cronJobsViewModel->job(jobId);
    if (!job)
        return;
    if (job->enabled)
        disableCronJob(*job);
    else
        enableCronJob(*job);
}

void DashboardViewModel::startRemoveCronJob(const QString &jobId)
{
    if (const auto job = m_cronJobsViewModel->job(jobId))
        removeCronJob(*job);
}

void DashboardViewModel::openCronConversation(const QString &jobId)
{
    if (const auto job = m_cronJobsViewModel->job(jobId))
        openCronConversation(*job);
}
