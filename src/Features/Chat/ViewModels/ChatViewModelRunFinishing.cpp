// Ending a run, once: the final text and status of its reply, the terminal
// phase, and the release of everything the run held.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Core/Gateway/GatewayChatRecoverySnapshot.h"
#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Models/ChatMessageGatewayIdentityBinder.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>
#include <QScopeGuard>

namespace {

// Message status and run event are kept apart because they can differ: a failed run has a
// completed message.
struct FinalState
{
    QString content;
    ChatMessage::TaskStatus status;
    ChatRunEvent::Case event;
};

FinalState finalState(const ChatRunTerminalOutcome &outcome, const std::optional<ChatActiveStreamState> &stream,
                      const std::optional<ChatMessage> &message)
{
    using Kind = ChatRunTerminalOutcome::Kind;
    using Status = ChatMessage::TaskStatus;
    // No stream and a stream with an empty draft are different here, which matters for a cancelled
    // run below.
    const std::optional<QString> draft = stream ? std::optional(stream->visibleDraftText) : std::nullopt;
    switch (outcome.kind) {
    // The outcome's text is the whole reply and takes the place of the draft.
    case Kind::completed: return {outcome.text, Status::completed, ChatRunEvent::Case::completed};
    case Kind::failed:
        // The failure shows in the text and in the run's phase; the message itself counts as
        // completed.
        return {ChatViewModel::terminalChatContent(draft, outcome.text), Status::completed, ChatRunEvent::Case::failed};
    case Kind::timedOut:
        // A timeout is told apart by the message status alone, since the run gets the same event
        // as a failure.
        return {ChatViewModel::terminalChatContent(draft, outcome.text), Status::timedOut, ChatRunEvent::Case::failed};
    case Kind::cancelled:
        // An existing draft wins even if it is empty; the message content is used only when there
        // is no stream.
        return {draft.value_or(message ? message->content : QString()), Status::cancelled,
                ChatRunEvent::Case::cancelled};
    }
    Q_UNREACHABLE();
}

QList<ChatGatewayMessageIdentity> identities(const QList<GatewayHistoryMessageSnapshot> &history)
{
    QList<ChatGatewayMessageIdentity> list;
    list.reserve(history.size());
    for (const GatewayHistoryMessageSnapshot &entry : history)
        list.append({entry.role, entry.entryId, entry.idempotencyKey});
    return list;
}

} // namespace

// Gathers what is known of the reply, writes its final form, ends the run's phase and only then
// releases what belongs to the run. Calls for an unknown or ended run have no effect, so competing
// paths may all call it.
void ChatViewModel::finishChatRun(const QUuid &messageId, const ChatRunTerminalOutcome &outcome,
                                  const std::optional<QList<ChatActivityEvent>> &activityEvents)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal() || m_finishing.contains(messageId))
        return;
    // The phase turns terminal only further down. Until then this entry stops a nested call, set
    // off by the updates below, from finishing the run twice; the guard removes it on return.
    m_finishing.insert(messageId);
    const auto guard = qScopeGuard([this, messageId] { m_finishing.remove(messageId); });

    const auto message = findMessage(messageId);
    const auto &streams = m_runtimeState->activeStreamStatesByMessageId();
    const auto streamIt = streams.constFind(messageId);
    // Copied, since the calls below may change or drop the stream while its text and events are
    // still needed.
    const std::optional<ChatActiveStreamState> stream =
        streamIt != streams.cend() ? std::optional(*streamIt) : std::nullopt;

    // Events given by the caller win, even an empty list; then come those of the stream, then
    // those of the message.
    QList<ChatActivityEvent> events;
    if (activityEvents)
        events = *activityEvents;
    else if (stream)
        events = stream->activityEvents;
    else if (message)
        events = message->activityEvents;
    const std::optional<QString> emoji = message ? message->agentEmoji : std::nullopt;
    const FinalState final = finalState(outcome, stream, message);

    // A reply in memory is updated there. Otherwise its session is not loaded, and the stored copy
    // is changed instead.
    if (message)
        updateMessage(messageId, final.content, final.status, run->identity.agentId, emoji, events);
    else
        updatePersistedChatRunMessage(*run, final.content, final.status, events);

    // From here on the terminal phase itself turns further calls away.
    m_taskState->applyRunEvent(messageId, ChatRunEvent::of(final.event));

    const bool chatIsOpen = m_navigation->selectedSessionId(run->identity.agentId) == run->identity.sessionId;
    // Announced only for a completed background run whose chat is open and whose reply is in
    // memory, as the notification links to that reply.
    if (outcome.kind == ChatRunTerminalOutcome::Kind::completed && run->placement == ChatRunPlacement::background
        && chatIsOpen && message)
        appendBackgroundNotification(run->identity.agentId, emoji, true, messageId);

    if (m_gateway)
        m_gateway->unsubscribe(ChatMessage::uuidText(messageId));
    // A record left behind would make the next launch take up this run again.
    m_inFlightRuns->removeRuns(messageId);
    clearTaskTracking(messageId);
}

// The draft "  Hi " with the notice "Failed" gives "Hi", a rule and the quoted "⚠️ Failed". A
// missing or blank draft gives the notice line alone.
QString ChatViewModel::terminalChatContent(const std::optional<QString> &draft, const QString &notice)
{
    const QString trimmed = draft.value_or(QString()).trimmed();
    const QString noticeLine = QStringLiteral("⚠️ ") + notice;
    if (trimmed.isEmpty())
        return noticeLine;
    return trimmed + QStringLiteral("\n\n---\n> ") + noticeLine;
}

void ChatViewModel::scheduleBackgroundRunHardDeadline(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    // Cancelling here lets callers use this method after a change of state without first checking
    // whether a deadline still applies.
    if (!run || run->placement != ChatRunPlacement::background || run->phase.isTerminal()) {
        m_coordinator->cancelHardDeadline(messageId);
        return;
    }
    QPointer<ChatViewModel> self(this);
    // The deadline counts from the start of the run, not from its move to the background: a run
    // moved after ten minutes has ten minutes less left. A run taken up at launch gets no new
    // lifetime either.
    m_coordinator->scheduleHardDeadline(messageId, run->startedAt.addSecs(backgroundRunLifetimeSeconds),
                                        [self, messageId](ChatRunCancellationToken token) -> QCoro::Task<> {
                                            if (self)
                                                co_await self->expireBackgroundChatRun(messageId, token);
                                        });
}

// Asks the gateway to abort the run and then ends it as timed out, whatever the abort returned.
QCoro::Task<> ChatViewModel::expireBackgroundChatRun(QUuid messageId, ChatRunCancellationToken token)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->placement != ChatRunPlacement::background || run->phase.isTerminal())
        co_return;
    // Both values are noted before the wait, so that sameLiveRun can tell afterwards whether this
    // is still the same run.
    const QString sessionKey = run->gatewayBinding.sessionKey;
    const QString lookupId = run->gatewayBinding.runId.value_or(run->gatewayBinding.idempotencyKey);

    QPointer<ChatViewModel> self(this);
    if (m_gateway)
        co_await m_gateway->abortChat(sessionKey, lookupId);
    if (!self || token->isCancelled())
        co_return;
    if (!sameLiveRun(messageId, lookupId, sessionKey))
        co_return;
    // The timeout goes through finishInterruptedChatRun so that text in the transcript is picked
    // up first. The token lets a newer decision stop it during that read.
    co_await finishInterruptedChatRun(
        messageId, ChatRunTerminalOutcome::timedOut(
                       notice("The task timed out and has been terminated. You can try again or switch to another agent.")),
        token);
}

// Returns the run only if it is live and still has the given lookup id and session key. Code that
// has awaited something uses it to avoid acting on a run that changed meanwhile.
std::optional<ChatRunState> ChatViewModel::sameLiveRun(const QUuid &messageId, const QString &lookupId,
                                                       const QString &sessionKey) const
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal())
        return std::nullopt;
    const QString currentLookupId = run->gatewayBinding.runId.value_or(run->gatewayBinding.idempotencyKey);
    if (currentLookupId != lookupId || run->gatewayBinding.sessionKey != sessionKey)
        return std::nullopt;
    return run;
}

// Writes the final state into the stored session, for a reply that finishChatRun did not find in
// memory.
void ChatViewModel::updatePersistedChatRunMessage(const ChatRunState &run, const QString &content,
                                                  ChatMessage::TaskStatus status,
                                                  const QList<ChatActivityEvent> &activityEvents)
{
    auto messages = m_sessionFiles->loadSessionMessages(run.identity.sessionId);
    const qsizetype index = messages ? ChatMessage::indexOf(*messages, run.identity.messageId) : -1;
    // A reply the user deleted or rewound away stays gone.
    if (index < 0) {
        qCCritical(chatLog().category()).noquote()
            << QStringLiteral("phase=chat_terminal_message_missing messageId=%1 session=%2")
                   .arg(ChatMessage::uuidText(run.identity.messageId), ChatMessage::uuidText(run.identity.sessionId));
        return;
    }

    const ChatMessage &stored = (*messages)[index];
    ChatMessage replacement = stored;
    replacement.role = ChatMessage::ChatRole::assistant;
    replacement.taskStatus = status;
    replacement.completedAt = now();
    // A run cancelled without a stream arrives here with empty text, as there was no message to
    // take it from; the stored text is then kept.
    replacement.content = status == ChatMessage::TaskStatus::cancelled && content.isEmpty() ? stored.content : content;
    // An empty list means that no events were known to the caller, so the stored ones are not
    // erased.
    replacement.activityEvents = activityEvents.isEmpty() ? stored.activityEvents.list() : activityEvents;
    replacement.agentId = stored.agentId ? stored.agentId : NullableText(run.identity.agentId);
    replacement.gatewayEntryId = ChatMessage::normalizedIdentity(stored.gatewayEntryId);
    replacement.idempotencyKey = ChatMessage::normalizedIdentity(stored.idempotencyKey);
    (*messages)[index] = replacement;
    m_sessionFiles->saveSessionMessages(run.identity.sessionId, *messages, true);
}

// Binds the gateway's message identities to one list in memory, the live or the stashed one, and
// to the stored session.
void ChatViewModel::applyGatewayIdentityBackfill(const QUuid &sessionId, const QString &agentId,
                                                 const QList<GatewayHistoryMessageSnapshot> &history)
{
    if (history.isEmpty())
        return;
    const QList<ChatGatewayMessageIdentity> entries = identities(history);

    const bool isOpen = m_navigation->selectedSessionId(agentId) == sessionId;
    if (isOpen && m_runtimeState->chatMessagesByAgent().contains(agentId)) {
        const QList<ChatMessage> live = m_runtimeState->messages(agentId);
        const QList<ChatMessage> bound = ChatMessageGatewayIdentityBinder::applying(live, entries);
        // Set only on a difference, because the history is fetched again with each probe and
        // mostly brings nothing new to bind.
        if (bound != live)
            m_runtimeState->setMessages(agentId, bound);
    } else if (m_runtimeState->chatMessagesByInactiveSession().contains(sessionId)) {
        const QList<ChatMessage> stashed = m_runtimeState->chatMessagesByInactiveSession().value(sessionId);
        const QList<ChatMessage> bound = ChatMessageGatewayIdentityBinder::applying(stashed, entries);
        if (bound != stashed)
            m_runtimeState->setInactiveSessionMessages(sessionId, bound);
    }

    // The stored list is loaded and bound by itself instead of being overwritten from memory, so
    // this step adds identities and carries over no other difference between the two.
    const auto stored = m_sessionFiles->loadSessionMessages(sessionId);
    if (!stored)
        return;
    const QList<ChatMessage> bound = ChatMessageGatewayIdentityBinder::applying(*stored, entries);
    if (bound != *stored)
        m_sessionFiles->saveSessionMessages(sessionId, bound, false);
}
