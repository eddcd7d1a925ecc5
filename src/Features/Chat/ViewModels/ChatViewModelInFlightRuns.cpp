// The in-flight run file and the take-up of its runs at launch.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatDashboardLink.h"

#include "Platform/PhaseLog.h"

#include <QCoroTimer>
#include <QLoggingCategory>

namespace {

const PhaseLog &chatLog()
{
    static const PhaseLog log("Chat");
    return log;
}

bool isFinished(ChatMessage::TaskStatus status)
{
    return status == ChatMessage::TaskStatus::completed || status == ChatMessage::TaskStatus::timedOut
        || status == ChatMessage::TaskStatus::cancelled;
}

qsizetype indexOf(const QList<ChatMessage> &messages, const QUuid &messageId)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].id == messageId)
            return i;
    }
    return -1;
}

const char *const kStaleNotice = "Task started over an hour ago and result is no longer recoverable. Please re-send.";

} // namespace

void ChatViewModel::registerInFlightRun(const ChatRunState &run, const std::optional<QString> &agentEmoji)
{
    m_inFlightRuns->registerRun(run, agentEmoji);
}

void ChatViewModel::recoverInFlightRunsOnLaunch()
{
    const QList<PersistedInFlightRun> records = m_inFlightRuns->read();
    if (records.isEmpty())
        return;
    const QDateTime limit = now().addSecs(-backgroundRunLifetimeSeconds);
    QList<PersistedInFlightRun> recoverable;
    QList<PersistedInFlightRun> stale;
    for (const PersistedInFlightRun &record : records)
        (record.startedAt >= limit ? recoverable : stale).append(record);
    qCInfo(chatLog().category()).noquote()
        << QStringLiteral("In-flight recovery: %1 recoverable, %2 stale").arg(recoverable.size()).arg(stale.size());
    recoverInFlightRuns(stale, recoverable);
}

QCoro::Task<> ChatViewModel::recoverInFlightRuns(QList<PersistedInFlightRun> stale,
                                                 QList<PersistedInFlightRun> recoverable)
{
    QPointer<ChatViewModel> self(this);
    // Recovery runs after the dashboard's construction has returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    for (const PersistedInFlightRun &record : stale) {
        markEntryTimedOut(record);
        m_inFlightRuns->removeRuns(record.msgId);
    }
    for (const PersistedInFlightRun &record : recoverable)
        recoverSingleInFlightRun(record);
    Q_EMIT inFlightRecoveryFinished();
}

void ChatViewModel::markEntryTimedOut(const PersistedInFlightRun &record)
{
    if (!m_dashboard)
        return;
    auto messages = m_dashboard->loadSessionMessages(record.sessionId);
    const qsizetype index = messages ? indexOf(*messages, record.msgId) : -1;
    if (index < 0 || isFinished((*messages)[index].taskStatus))
        return;

    const ChatMessage &message = (*messages)[index];
    const QString text = notice(kStaleNotice);
    const QString content =
        message.content.isEmpty() ? text : message.content + QStringLiteral("\n\n---\n> ⚠️ ") + text;
    const ChatMessage timedOut = message.withTaskStatus(ChatMessage::TaskStatus::timedOut, content);
    (*messages)[index] = timedOut;
    m_dashboard->saveSessionMessages(record.sessionId, *messages, true);

    if (m_dashboard->selectedSessionId(record.agentId) != record.sessionId
        || !m_runtimeState->chatMessagesByAgent().contains(record.agentId))
        return;
    QList<ChatMessage> live = m_runtimeState->messages(record.agentId);
    if (const qsizetype i = indexOf(live, record.msgId); i >= 0) {
        live[i] = timedOut;
        m_runtimeState->setMessages(record.agentId, live);
    }
}

void ChatViewModel::recoverSingleInFlightRun(const PersistedInFlightRun &record)
{
    auto messages = m_dashboard ? m_dashboard->loadSessionMessages(record.sessionId) : std::nullopt;
    if (!messages) {
        qCCritical(chatLog().category()).noquote()
            << QStringLiteral("recovery: session %1 or msg %2 not found, skipping")
                   .arg(ChatMessage::uuidText(record.sessionId), ChatMessage::uuidText(record.msgId));
        m_inFlightRuns->removeRuns(record.msgId);
        return;
    }
    const qsizetype index = indexOf(*messages, record.msgId);
    // A reply that had no text yet when the app quit may have been dropped
    // from its chat; the record says enough to bring its placeholder back.
    const auto message = index >= 0 ? std::optional((*messages)[index]) : restoredPlaceholder(record, *messages);
    if (!message)
        return;
    if (isFinished(message->taskStatus)) {
        m_inFlightRuns->removeRuns(record.msgId);
        return;
    }
    rehydratePersistedRun(record);
    scheduleBackgroundRunHardDeadline(record.msgId);
    scheduleChatRunReconciliation(record.msgId);
}

std::optional<ChatMessage> ChatViewModel::restoredPlaceholder(const PersistedInFlightRun &record,
                                                              QList<ChatMessage> &messages)
{
    ChatMessage placeholder;
    placeholder.id = record.msgId;
    placeholder.role = ChatMessage::ChatRole::assistant;
    placeholder.agentId = record.agentId;
    placeholder.agentEmoji = record.agentEmoji;
    placeholder.taskStatus = ChatMessage::TaskStatus::background;
    placeholder.timestamp = record.startedAt;
    messages.append(placeholder);
    m_dashboard->saveSessionMessages(record.sessionId, messages, false);
    chatLog().info(QStringLiteral("in_flight_placeholder_restored"),
                   {{QStringLiteral("messageId"), ChatMessage::uuidText(record.msgId)},
                    {QStringLiteral("session"), ChatMessage::uuidText(record.sessionId)}});

    if (m_dashboard->selectedSessionId(record.agentId) == record.sessionId) {
        QList<ChatMessage> live = m_runtimeState->messages(record.agentId);
        if (indexOf(live, record.msgId) < 0) {
            live.append(placeholder);
            m_runtimeState->setMessages(record.agentId, live);
        }
    }
    return placeholder;
}

void ChatViewModel::rehydratePersistedRun(const PersistedInFlightRun &record)
{
    if (m_taskState->run(record.msgId))
        return;
    ChatRunState run;
    run.identity = {record.msgId, record.agentId, record.sessionId};
    run.startedAt = record.startedAt;
    run.executionKind = ChatRunExecutionKind::conversation;
    run.gatewayBinding.sessionKey = record.sessionKey;
    run.gatewayBinding.idempotencyKey = record.runId;
    run.gatewayBinding.startedAt = record.startedAt;
    if (record.deliveryAcknowledged.value_or(true))
        run.gatewayBinding.runId = record.runId;
    run.placement = ChatRunPlacement::background;
    run.phase = ChatRunPhase::of(ChatRunPhase::Case::reconciling);
    m_taskState->registerRun(run);
    recomputeIsSendingMessage();
}
