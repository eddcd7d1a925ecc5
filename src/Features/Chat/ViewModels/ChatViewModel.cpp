/*
 * Drives chat runs from sending to their end by handing each operation to an engine part, while
 * the runtime state keeps messages and drafts and the task state keeps the runs. The parts are
 * built on this object and call back through it, so many methods here only forward. Gateway
 * connection changes enter as events on the tracked runs, and a reconnect sends runs without a
 * live subscription to the reconciler. Changes to a run's placement or tracking come first and the
 * sending flag is recomputed after them, because it is derived from the task state.
 */
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Core/Gateway/GatewayClient.h"
#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Chat/Engine/ChatInFlightRecovery.h"
#include "Features/Chat/Engine/ChatMessageUpdates.h"
#include "Features/Chat/Engine/ChatRunFinisher.h"
#include "Features/Chat/Engine/ChatRunReconciler.h"
#include "Features/Chat/Engine/ChatRunStopper.h"
#include "Features/Chat/Engine/ChatSessionReset.h"
#include "Features/Chat/Engine/ChatTurnEventLoop.h"
#include "Features/Chat/Engine/ChatTurnRunner.h"
#include "Features/Chat/Engine/ChatTurnSender.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/Services/GatewayClientChatPort.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRunClock.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

// Returns an object that is never null and has an owner. A null argument gives a new T owned by
// the given owner, a parentless object is taken over, and one that already has a parent stays with
// it.
template <typename T>
T *adopt(T *object, QObject *owner)
{
    if (!object)
        return new T(owner);
    // Taking an object from an existing parent would tie its lifetime to this controller and
    // delete it under the other owner.
    if (!object->parent())
        object->setParent(owner);
    return object;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// finisher is dereferenced to build the reconciler, and the sender and event loop to build the
// turn runner, so each must be declared before its user. The parts receive *this while it is still
// being constructed, so their constructors must not rely on members that come later.
ChatViewModel::ChatViewModel(const ChatControllerLinks &links, ChatRuntimeState *runtimeState,
                             TaskActivityState *taskState, ChatRunLifecycleCoordinator *coordinator,
                             InFlightRunStore *inFlightRuns, QObject *parent)
    : QObject(parent)
    , m_runtimeState(adopt(runtimeState, this))
    , m_taskState(adopt(taskState, this))
    , m_coordinator(adopt(coordinator, this))
    , m_inFlightRuns(adopt(inFlightRuns, this))
    , m_navigation(links.navigation)
    , m_sessionFiles(links.sessionFiles)
    , m_notices(links.notices)
    , m_composer(adopt(links.composer, this))
    , m_messages(new ChatMessageUpdates(*this))
    , m_finisher(new ChatRunFinisher(*this))
    , m_reconciler(new ChatRunReconciler(*this, *m_finisher))
    , m_stopper(new ChatRunStopper(*this))
    , m_recovery(new ChatInFlightRecovery(*this))
    , m_eventLoop(new ChatTurnEventLoop(*this))
    , m_sender(new ChatTurnSender(*this))
    , m_turns(new ChatTurnRunner(*this, *m_sender, *m_eventLoop))
    , m_reset(new ChatSessionReset(*this))
{
    // These three links are used below without null checks. The composer is not among them because
    // adopt() creates one when none is given. Q_ASSERT does nothing in builds with QT_NO_DEBUG, so
    // callers must keep to this themselves.
    Q_ASSERT(m_navigation && m_sessionFiles && m_notices);
}

ChatViewModel::~ChatViewModel() = default;

// Replaces both the raw client and the port wrapped around it, so the two stay in step. The
// constructor does not set the port, which is why code here tests m_gateway before using it.
void ChatViewModel::setInjectedGateway(GatewayClient *client)
{
    m_injectedGateway = client;
    m_gateway = std::make_shared<GatewayClientChatPort>(client);
}

GatewayClient *ChatViewModel::injectedGateway() const
{
    return m_injectedGateway;
}

// Turns a connection change into events on the active runs. Only the connected state goes past the
// switch, to find runs that nothing is listening to any more.
void ChatViewModel::handleGatewayConnectionState(const GatewayConnectionState &state)
{
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::connecting:
        return;
    case Kind::reconnecting:
        m_taskState->applyRunEventToActiveRuns(ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        return;
    case Kind::recoveryExhausted:
        m_taskState->applyRunEventToActiveRuns(ChatRunEvent::recoveryExhausted(state.attempt));
        return;
    case Kind::disconnected:
        // With no session in flight there is no run to mark, so a plain disconnect passes
        // silently. The attempt number is 0 because this state reports no retry count here.
        if (!m_taskState->inflightSessionIds().isEmpty())
            m_taskState->applyRunEventToActiveRuns(ChatRunEvent::recoveryExhausted(0));
        return;
    case Kind::connected:
        break;
    }

    // Applied before the runs are examined, so the phases tested below are those after the
    // reconnect.
    m_taskState->applyRunEventToActiveRuns(ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    // A turn still subscribed settles the reconnection in its own event loop;
    // the others (restored at launch, their stream gone) need reconciling.
    QList<QUuid> orphaned;
    // The ids are gathered first and scheduled afterwards, so that scheduling cannot change the
    // runs while this loop is walking over them.
    for (const ChatRunState &run : m_taskState->runsByMessageId()) {
        // Finished runs have nothing to recover, and runs of another execution kind are not
        // reconciled here.
        if (run.phase.isTerminal() || run.executionKind != ChatRunExecutionKind::conversation)
            continue;
        // Subscriptions are looked up by the message id in its text form. Without a gateway no
        // subscription can exist, so the run counts as orphaned.
        if (!m_gateway || !m_gateway->hasEventSubscription(ChatMessage::uuidText(run.identity.messageId)))
            orphaned.append(run.identity.messageId);
    }
    for (const QUuid &messageId : orphaned)
        scheduleChatRunReconciliation(messageId);
}

// The flag describes the selected agent's selected chat, not the whole app. A foreground run in
// chat A gives true while A is selected and false once B, which has none, is selected. With no
// session selected it is false.
void ChatViewModel::recomputeIsSendingMessage()
{
    const auto sessionId = m_navigation->selectedSessionId(m_navigation->selectedAgentId());
    const bool sending = sessionId && m_taskState->hasForegroundTask(*sessionId);
    // Observers hear every recomputation, also when the flag stays.
    if (m_taskState->isSendingMessage() == sending)
        Q_EMIT m_taskState->isSendingMessageChanged();
    else
        m_taskState->setIsSendingMessage(sending);
}

// Drops what is tracked for a run; the message itself is not touched here. The recomputation comes
// last because a run still in the task state could keep the sending flag on.
void ChatViewModel::clearTaskTracking(const QUuid &messageId)
{
    m_coordinator->finish(messageId);
    m_runtimeState->removeActiveStreamState(messageId);
    m_taskState->removeRun(messageId);
    recomputeIsSendingMessage();
}

// Can be called by the timer or directly. An unknown, finished or already backgrounded run is left
// alone, so a second call does not start the deadline or show the notice again.
void ChatViewModel::moveTaskToBackground(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal() || run->placement == ChatRunPlacement::background)
        return;
    m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::movedToBackground));
    // No time and no callback, as when no delay is configured: a run already in the background
    // needs no automatic move.
    m_coordinator->scheduleAutomaticBackground(messageId, std::nullopt, {});
    scheduleBackgroundRunHardDeadline(messageId);
    // Has to follow the event above, which changed the placement that decides whether the chat has
    // a foreground task.
    recomputeIsSendingMessage();
    m_messages->showInBackground(messageId, run->identity.agentId);
}

// Reads the setting on each call, so a new value counts from the next scheduling on. Missing,
// non-numeric and below-one values all mean no automatic move: "90" gives 90, while "abc" and "0"
// give nothing.
std::optional<int> ChatViewModel::autoBackgroundAfterSeconds()
{
    const QVariant stored = QSettings().value(QLatin1String(autoBackgroundKey));
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    const int seconds = stored.toInt(&ok);
    if (!ok || seconds < 1)
        return std::nullopt;
    return seconds;
}

// The deadline counts from the start of the run, not from this call. With a delay of 90 seconds, a
// run started at 10:00:00 moves at 10:01:30, even if this is called at 10:01:00.
void ChatViewModel::scheduleAutomaticBackground(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    const auto seconds = autoBackgroundAfterSeconds();
    if (!run || !seconds) {
        m_coordinator->scheduleAutomaticBackground(messageId, std::nullopt, {});
        return;
    }
    // The coordinator may belong to another parent and outlive this object. The QPointer turns
    // null then, and the callback does nothing.
    QPointer<ChatViewModel> self(this);
    m_coordinator->scheduleAutomaticBackground(messageId, run->startedAt.addSecs(*seconds), [self, messageId] {
        if (self)
            self->moveTaskToBackground(messageId);
    });
}

// Retries according to the phase the run is stuck in; in other phases the call has no effect.
void ChatViewModel::retryChatConnection(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    if (!run)
        return;
    if (run->phase.kind == ChatRunPhase::Case::connectionLost) {
        // The retry request names no message, since the connection is shared by the runs. The
        // gateway reconnects only when the returned count is above zero.
        if (m_taskState->requestTransportRecoveryRetry() > 0 && m_gateway)
            m_gateway->connect();
    } else if (run->phase.kind == ChatRunPhase::Case::recoveryUnavailable) {
        // Concerns this run alone: reconciliation is scheduled only if the task state accepts the
        // request.
        if (m_taskState->requestRunReconciliationRetry(messageId))
            scheduleChatRunReconciliation(messageId);
    }
}

// Text that is not a UUID parses to the null id, which then goes through the same lookup.
void ChatViewModel::retryChatConnection(const QString &messageId)
{
    retryChatConnection(QUuid::fromString(messageId));
}

// Returns a copy, so changing the result does not change the stored message.
std::optional<ChatMessage> ChatViewModel::findMessage(const QUuid &messageId) const
{
    const auto messageIn = [&messageId](const QList<ChatMessage> &messages) -> std::optional<ChatMessage> {
        const qsizetype index = ChatMessage::indexOf(messages, messageId);
        return index >= 0 ? std::optional(messages[index]) : std::nullopt;
    };
    for (const auto &messages : m_runtimeState->chatMessagesByAgent()) {
        if (auto message = messageIn(messages))
            return message;
    }
    // Inactive sessions are not searched as a whole: the run tells which session to look in. A
    // message there is therefore found only while its run is tracked.
    const auto run = m_taskState->run(messageId);
    if (!run)
        return std::nullopt;
    return messageIn(m_runtimeState->chatMessagesByInactiveSession().value(run->identity.sessionId));
}

void ChatViewModel::updateActiveStreamState(const QUuid &messageId, const QString &visibleDraftText,
                                            const QList<ChatActivityEvent> &activityEvents)
{
    m_runtimeState->updateActiveStreamState(messageId, visibleDraftText, activityEvents);
}

QString ChatViewModel::selectedAgentId() const
{
    return m_navigation->selectedAgentId();
}

void ChatViewModel::setSelectedAgentId(const QString &agentId)
{
    m_navigation->setSelectedAgentId(agentId);
}

CollabRoutingSource *ChatViewModel::collabViewModel() const
{
    return m_navigation->collabViewModel();
}

void ChatViewModel::setIsSendingMessage(bool value)
{
    m_taskState->setIsSendingMessage(value);
}

// Hands out a reference, so a caller that needs the lists unchanged across a setter or a co_await
// must copy them.
const QHash<QString, QList<ChatMessage>> &ChatViewModel::chatMessagesByAgent() const
{
    return m_runtimeState->chatMessagesByAgent();
}

void ChatViewModel::setChatMessagesByAgent(const QHash<QString, QList<ChatMessage>> &value)
{
    m_runtimeState->setChatMessagesByAgent(value);
}

// Follows the selection at the moment of the call. Code that suspends in between may get another
// agent's messages the next time.
QList<ChatMessage> ChatViewModel::chatMessages() const
{
    return m_runtimeState->messages(selectedAgentId());
}

// Replaces the whole list of the agent selected now, so a list read before a selection change
// would land under the wrong agent.
void ChatViewModel::setChatMessages(const QList<ChatMessage> &messages)
{
    m_runtimeState->setMessages(selectedAgentId(), messages);
}

QHash<QString, QString> ChatViewModel::appliedSessionModels() const
{
    return m_composer->appliedSessionModels;
}

// Replaces the whole map. To change one session, read the map, edit the copy and set it back, or
// the entries of the other sessions are lost.
void ChatViewModel::setAppliedSessionModels(const QHash<QString, QString> &value)
{
    m_composer->appliedSessionModels = value;
}

QHash<QString, ThinkingEffort> ChatViewModel::appliedSessionThinking() const
{
    return m_composer->appliedSessionThinking;
}

void ChatViewModel::setAppliedSessionThinking(const QHash<QString, ThinkingEffort> &value)
{
    m_composer->appliedSessionThinking = value;
}

QString ChatViewModel::activeComposerModel() const
{
    return m_composer->activeComposerModel();
}

ThinkingEffort ChatViewModel::activeComposerEffort() const
{
    return m_composer->activeComposerEffort();
}

void ChatViewModel::setActiveComposerEffort(ThinkingEffort effort)
{
    m_composer->setActiveComposerEffort(effort);
}

std::optional<QUuid> ChatViewModel::ensureActiveSessionId(const QString &agentId,
                                                          const QList<ChatMessage> &seedMessages)
{
    return m_navigation->ensureActiveSessionId(agentId, seedMessages);
}

void ChatViewModel::logChat(const QString &line) const
{
    m_notices->logChat(line);
}

void ChatViewModel::showErrorMessage(const QString &message) const
{
    m_notices->showErrorMessage(message);
}

void ChatViewModel::showSuccessMessage(const QString &message) const
{
    m_notices->showSuccessMessage(message);
}

// The text arrives as a variable, which lupdate cannot extract, so the literals must be marked for
// translation under the context "ChatViewModel" where they are written. Without a translation the
// English text comes back.
QString ChatViewModel::notice(const char *englishText)
{
    return QCoreApplication::translate("ChatViewModel", englishText);
}

QString ChatViewModel::localizedText(const QString &key) const
{
    return m_notices->localizedText(key);
}

// The time and the waiting in sleep() both come from the coordinator, so a deadline computed from
// one fits the other.
QDateTime ChatViewModel::now() const
{
    return m_coordinator->clock().now();
}

QCoro::Task<bool> ChatViewModel::sleep(double seconds, const ChatRunCancellationToken &token)
{
    return m_coordinator->sleep(seconds, token);
}

// The project part is taken from the agent's open chat at the time of the call, not looked up from
// sessionId.
QString ChatViewModel::sessionKeyForAgent(const QString &agentId, const QUuid &sessionId) const
{
    return ChatSessionKeys::sessionKey(agentId, activeProjectId(agentId), sessionId);
}

std::optional<QString> ChatViewModel::activeProjectId(const QString &agentId) const
{
    return m_navigation->openChatProjectId(agentId);
}

// Empty when the open chat belongs to no project, and also when navigation has no record for the
// project id.
std::optional<ChatProjectRecord> ChatViewModel::activeProject(const QString &agentId) const
{
    const auto projectId = activeProjectId(agentId);
    return projectId ? m_navigation->project(*projectId) : std::nullopt;
}

std::optional<ChatSessionEntry> ChatViewModel::sessionMetadata(const QUuid &sessionId) const
{
    return m_sessionFiles->sessionEntry(sessionId);
}

// What the parts do, as the controller's operations.

void ChatViewModel::updateMessage(const QUuid &messageId, const QString &content, ChatMessage::TaskStatus status,
                                  const std::optional<QString> &agentId, const std::optional<QString> &agentEmoji,
                                  const QList<ChatActivityEvent> &activityEvents)
{
    m_messages->updateMessage(messageId, content, status, agentId, agentEmoji, activityEvents);
}

void ChatViewModel::appendBackgroundNotification(const QString &agentId, const std::optional<QString> &agentEmoji,
                                                 bool completed, const QUuid &messageId)
{
    m_messages->appendBackgroundNotification(agentId, agentEmoji, completed, messageId);
}

// The returned task is dropped on purpose of the void signature: a QCoro task starts at once and
// runs on to its end without being awaited.
void ChatViewModel::sendChatMessage(const QString &text)
{
    sendChatMessage(text, {});
}

// Takes its arguments by value because a coroutine can outlive the caller's statement, and
// references would dangle after the first suspension.
QCoro::Task<> ChatViewModel::sendChatMessage(QString text, QList<QUrl> attachments)
{
    auto turn = m_turns->runTurn(std::move(text), std::move(attachments));
    co_await std::move(turn);
}

// Starts the reset without waiting. The bool result is dropped, so a caller that needs to know the
// outcome uses sendResetCommand().
void ChatViewModel::resetChat(const QString &command)
{
    sendResetCommand(command);
}

QCoro::Task<bool> ChatViewModel::sendResetCommand(QString command)
{
    return m_turns->sendResetCommand(std::move(command));
}

bool ChatViewModel::canContinueChatRunAfterPreflight(const QUuid &messageId, const QString &sessionKey,
                                                     const QString &idempotencyKey)
{
    return m_sender->canContinueChatRunAfterPreflight(messageId, sessionKey, idempotencyKey);
}

void ChatViewModel::cancelChat(const QUuid &messageId)
{
    m_stopper->cancelChat(messageId);
}

void ChatViewModel::cancelChat(const QString &messageId)
{
    cancelChat(QUuid::fromString(messageId));
}

void ChatViewModel::finishCancelledChatRun(const QUuid &messageId)
{
    m_stopper->finishCancelledChatRun(messageId);
}

QCoro::Task<bool> ChatViewModel::awaitStopIsolation(QUuid messageId)
{
    return m_stopper->awaitStopIsolation(messageId);
}

void ChatViewModel::setStoppedRunIsolator(StoppedRunIsolator isolator)
{
    m_stopper->setStoppedRunIsolator(std::move(isolator));
}

void ChatViewModel::setTranscriptReplyReader(TranscriptReplyReader reader)
{
    m_reconciler->setTranscriptReplyReader(std::move(reader));
}

void ChatViewModel::clearChat()
{
    m_reset->clearChat();
}

void ChatViewModel::finishChatRun(const QUuid &messageId, const ChatRunTerminalOutcome &outcome,
                                  const std::optional<QList<ChatActivityEvent>> &activityEvents)
{
    m_finisher->finishChatRun(messageId, outcome, activityEvents);
}

QString ChatViewModel::terminalChatContent(const std::optional<QString> &draft, const QString &notice)
{
    return ChatRunFinisher::terminalChatContent(draft, notice);
}

void ChatViewModel::scheduleBackgroundRunHardDeadline(const QUuid &messageId)
{
    m_finisher->scheduleBackgroundRunHardDeadline(messageId);
}

void ChatViewModel::applyGatewayIdentityBackfill(const QUuid &sessionId, const QString &agentId,
                                                 const QList<GatewayHistoryMessageSnapshot> &history)
{
    m_finisher->applyGatewayIdentityBackfill(sessionId, agentId, history);
}

// Reached from a reconnect for runs without a subscription and from a retry in the
// recoveryUnavailable phase.
void ChatViewModel::scheduleChatRunReconciliation(const QUuid &messageId)
{
    m_reconciler->scheduleChatRunReconciliation(messageId);
}

// Not a coroutine itself: it passes on the reconciler's task, so awaiting the result waits on the
// reconciler directly. The token is moved along.
QCoro::Task<> ChatViewModel::reconcileChatRun(QUuid messageId, ChatRunCancellationToken token)
{
    return m_reconciler->reconcileChatRun(messageId, std::move(token));
}

QCoro::Task<ChatRunReconciliationResult> ChatViewModel::reconcileChatRunOutcome(QUuid messageId,
                                                                                ChatRunCancellationToken token)
{
    return m_reconciler->reconcileChatRunOutcome(messageId, std::move(token));
}

QCoro::Task<std::optional<ChatRunReconciliationObservation>>
ChatViewModel::fetchChatRunReconciliationObservation(ChatRunState run)
{
    return m_reconciler->fetchChatRunReconciliationObservation(std::move(run));
}

void ChatViewModel::applyRecoveredChatDraft(const QUuid &messageId, const std::optional<QString> &bufferedText)
{
    m_reconciler->applyRecoveredChatDraft(messageId, bufferedText);
}

QCoro::Task<> ChatViewModel::finishInterruptedChatRun(QUuid messageId, ChatRunTerminalOutcome outcome,
                                                      ChatRunCancellationToken token)
{
    return m_reconciler->finishInterruptedChatRun(messageId, std::move(outcome), std::move(token));
}

void ChatViewModel::registerInFlightRun(const ChatRunState &run, const std::optional<QString> &agentEmoji)
{
    m_recovery->registerInFlightRun(run, agentEmoji);
}

// A restored conversation run that is unfinished and has no event subscription is picked up for
// reconciliation at the next connected state.
void ChatViewModel::recoverInFlightRunsOnLaunch()
{
    m_recovery->recoverInFlightRunsOnLaunch();
}

void ChatViewModel::rehydratePersistedRun(const PersistedInFlightRun &record)
{
    m_recovery->rehydratePersistedRun(record);
}
