// Steering a collaboration: approval, questions during a run, cancelling.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Collab/Models/CommanderActionResponse.h"
#include "Features/Collab/Services/AgentCatalogue.h"
#include "Features/Collab/Services/CommanderReplies.h"
#include "Features/Collab/Services/StatusReport.h"
#include "Features/Collab/Services/TaskFolder.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

// Lets the user steer a collaboration by chat. handleUserMessage sends a status report and the
// user's text to the commander, and a JSON reply that names an action goes to carryOut, which
// calls cancelAll or one of the task methods. The status report is built from the session and, for
// each task's progress, from the progress file or the live entry in m_taskProgress.
QString CollabViewModel::buildAgentDescriptions() const
{
    const QList<AgentOption> installed = m_operations.availableAgents ? m_operations.availableAgents() : QList<AgentOption>();
    return AgentCatalogue::describe(installed, marketplaceAgents());
}

QList<MarketplaceAgent> CollabViewModel::marketplaceAgents() const
{
    return m_operations.marketplaceAgents ? m_operations.marketplaceAgents() : MarketplaceCatalog::shared().agents();
}

// Returns the text to show, or nullopt if there is no session, the object is gone, or the
// commander gave no usable text.
QCoro::Task<std::optional<QString>> CollabViewModel::handleUserMessage(QString text)
{
    if (!m_session)
        co_return std::nullopt;
    const QString sessionId = m_session->id;
    // Built before the await, so the commander sees the state at the moment of the question.
    const QString prompt = StatusReport::questionPrompt(buildStatusContext(), text);
    QPointer<CollabViewModel> self(this);
    const std::optional<QString> output =
        co_await runAgentCommand(commanderId, u"quorvex-collab-"_s + sessionId + u"-commander"_s, prompt, std::nullopt, sessionId);
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> reply = CommanderReplies::cleaned(output);
    const std::optional<QString> json = CommanderReplies::extractJSON(reply);
    const auto response = json ? CommanderActionResponse::decode(*json)
                               : std::expected<CommanderActionResponse, QString>(std::unexpected(QString()));
    // A reply that is not a decodable action is shown as it stands, so the commander may answer in
    // plain prose.
    if (!response)
        co_return reply;
    if (response->type == u"action"_s && response->action)
        carryOut(*response);
    // The message is returned whether or not carryOut found something to do.
    co_return response->message;
}

// Needs response.action to be set. An unknown action, or one that lacks its extra value, such as
// "modify" without newPrompt, does nothing.
void CollabViewModel::carryOut(const CommanderActionResponse &response)
{
    const QString &action = *response.action;
    if (action == u"cancel_all"_s) {
        cancelAll();
        return;
    }
    // The actions below work on one task, unlike "cancel_all", which is why that one is handled
    // before this check.
    if (!response.taskId)
        return;
    const qint64 taskId = *response.taskId;
    if (action == u"skip"_s)
        skipTask(taskId);
    else if (action == u"retry"_s)
        retryTask(taskId);
    else if (action == u"force_complete"_s)
        forceCompleteTask(taskId);
    else if (action == u"modify"_s && response.newPrompt)
        modifyTask(taskId, *response.newPrompt);
    else if (action == u"reassign"_s && response.newAgentId)
        reassignTask(taskId, *response.newAgentId);
}

QString CollabViewModel::buildStatusContext() const
{
    return StatusReport::build(m_session, [this](qint64 taskId) { return taskProgressText(taskId); });
}

// The agent's own progress file comes first. If it is missing, unreadable or blank, the text comes
// from the live entry, and without one the result is nullopt.
std::optional<QString> CollabViewModel::taskProgressText(qint64 taskId) const
{
    if (const std::optional<QString> folder = taskDirPath(taskId)) {
        QFile file(QDir(*folder).filePath(TaskFolder::progressName));
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            if (!text.trimmed().isEmpty())
                return text;
        }
    }
    const auto entry = m_taskProgress.constFind(taskId);
    return entry == m_taskProgress.cend() ? std::nullopt : entry->displayText(now());
}

// Leaves m_generation alone, so a run in progress learns of the cancel through m_isCancelled,
// which it tests after its awaits.
void CollabViewModel::cancelAll()
{
    m_isCancelled = true;
    setIsRunning(false);
    m_taskProgress.clear();
    Q_EMIT taskProgressChanged();
    m_decomposeStages.clear();
    Q_EMIT stagesChanged();
    m_recruitEntries.clear();
    Q_EMIT recruitEntriesChanged();
    cancelStagedMessages();
    // Finished work keeps its status: completed, inProgress and pending become completed, skipped
    // and skipped.
    updateSession([](CollabSession &session) {
        for (CollabSubTask &task : session.subtasks) {
            if (task.status.kind == CollabTaskStatus::Kind::pending || task.status.kind == CollabTaskStatus::Kind::inProgress)
                task.status.kind = CollabTaskStatus::Kind::skipped;
        }
    });
}
