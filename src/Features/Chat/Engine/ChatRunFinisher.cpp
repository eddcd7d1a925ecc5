/*
 * Brings a run to its end and makes reply, run state and saved record agree. Finishing takes a
 * snapshot of message and stream, works out the final content and status, writes them to memory or
 * to the chat file, applies the run event, and releases the run last. Background runs also get a
 * deadline that aborts them at the gateway and finishes them as timed out. Coroutines here check
 * the object and the run again after waiting, as both can change meanwhile. Separately, gateway
 * history is used to add identities to messages in memory and on disk.
 */
#include "Features/Chat/Engine/ChatRunFinisher.h"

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
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

namespace {

// What one outcome means for the two sides: content and status go to the message, the event goes
// to the run.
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
    // No stream and a stream with an empty draft are different cases; the cancelled branch below
    // depends on that.
    const std::optional<QString> draft = stream ? std::optional(stream->visibleDraftText) : std::nullopt;
    switch (outcome.kind) {
    case Kind::completed: return {outcome.text, Status::completed, ChatRunEvent::Case::completed};
    case Kind::failed:
        // The message counts as completed although the run receives the failed event, so the
        // failure shows in the reply's text rather than in its status.
        return {ChatRunFinisher::terminalChatContent(draft, outcome.text), Status::completed,
                ChatRunEvent::Case::failed};
    case Kind::timedOut:
        return {ChatRunFinisher::terminalChatContent(draft, outcome.text), Status::timedOut,
                ChatRunEvent::Case::failed};
    case Kind::cancelled:
        // The draft is used whenever a stream exists, even if empty; the message's own content
        // serves only when there is no stream.
        return {draft.value_or(message ? message->content : QString()), Status::cancelled,
                ChatRunEvent::Case::cancelled};
    }
    Q_UNREACHABLE();
}

// The events the reply keeps: those handed in, else the live draft's, else the message's own.
QList<ChatActivityEvent> finalEvents(const std::optional<QList<ChatActivityEvent>> &activityEvents,
                                     const std::optional<ChatActiveStreamState> &stream,
                                     const std::optional<ChatMessage> &message)
{
    if (activityEvents)
        return *activityEvents;
    if (stream)
        return stream->activityEvents;
    if (message)
        return message->activityEvents;
    return {};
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

ChatRunFinisher::ChatRunFinisher(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

void ChatRunFinisher::finishChatRun(const QUuid &messageId, const ChatRunTerminalOutcome &outcome,
                                    const std::optional<QList<ChatActivityEvent>> &activityEvents)
{
    const auto run = m_chat.taskState()->run(messageId);
    // The set covers the time before the run event is applied, when the run is not yet terminal
    // and a nested call for the same message would otherwise finish it twice.
    if (!run || run->phase.isTerminal() || m_finishing.contains(messageId))
        return;
    m_finishing.insert(messageId);
    // Takes the id out again on every way out of the method.
    const auto guard = qScopeGuard([this, messageId] { m_finishing.remove(messageId); });

    const auto message = m_chat.findMessage(messageId);
    const auto &streams = m_chat.runtimeState()->activeStreamStatesByMessageId();
    const auto streamIt = streams.constFind(messageId);
    // Copied out of the map, because the updates below may change or remove the entry.
    const std::optional<ChatActiveStreamState> stream =
        streamIt != streams.cend() ? std::optional(*streamIt) : std::nullopt;
    const QList<ChatActivityEvent> events = finalEvents(activityEvents, stream, message);
    const std::optional<QString> emoji = message ? message->agentEmoji : std::nullopt;
    const FinalState final = finalState(outcome, stream, message);

    // A reply not found in memory is looked up in its chat's file instead.
    if (message)
        m_chat.updateMessage(messageId, final.content, final.status, run->identity.agentId, emoji, events);
    else
        updatePersistedChatRunMessage(*run, final.content, final.status, events);

    // The reply gets its final text before the run becomes terminal, so the run does not look
    // finished while its reply is still open.
    m_chat.taskState()->applyRunEvent(messageId, ChatRunEvent::of(final.event));

    const bool chatIsOpen = m_chat.navigation()->selectedSessionId(run->identity.agentId) == run->identity.sessionId;
    // A notice needs a completed background run, its chat open and its reply in memory. Failed,
    // timed-out and cancelled runs get none here.
    if (outcome.kind == ChatRunTerminalOutcome::Kind::completed && run->placement == ChatRunPlacement::background
        && chatIsOpen && message)
        m_chat.appendBackgroundNotification(run->identity.agentId, emoji, true, messageId);
    // Comes last because the steps above still need the run and its tracking.
    releaseRun(messageId);
}

// The subscription is named by the message id, not the run id. Record and tracking are dropped
// even without a gateway.
void ChatRunFinisher::releaseRun(const QUuid &messageId)
{
    if (ChatGatewayPort *gateway = m_chat.gateway())
        gateway->unsubscribe(ChatMessage::uuidText(messageId));
    m_chat.inFlightRuns()->removeRuns(messageId);
    m_chat.clearTaskTracking(messageId);
}

// The draft " Hi " with the notice "Lost" gives "Hi", a line "---" and the quoted line "⚠️ Lost".
// A draft of nothing but white space gives "⚠️ Lost" alone.
QString ChatRunFinisher::terminalChatContent(const std::optional<QString> &draft, const QString &notice)
{
    const QString trimmed = draft.value_or(QString()).trimmed();
    const QString noticeLine = QStringLiteral("⚠️ ") + notice;
    if (trimmed.isEmpty())
        return noticeLine;
    return trimmed + QStringLiteral("\n\n---\n> ") + noticeLine;
}

void ChatRunFinisher::scheduleBackgroundRunHardDeadline(const QUuid &messageId)
{
    const auto run = m_chat.taskState()->run(messageId);
    ChatRunLifecycleCoordinator *coordinator = m_chat.chatRunLifecycleCoordinator();
    // Calling this for a run that has ended or is not in the background removes a deadline set
    // earlier.
    if (!run || run->placement != ChatRunPlacement::background || run->phase.isTerminal()) {
        coordinator->cancelHardDeadline(messageId);
        return;
    }
    QPointer<ChatRunFinisher> self(this);
    // The time counts from the start of the run, not from this call, so a run restored at launch
    // does not gain a new lifetime.
    coordinator->scheduleHardDeadline(messageId, run->startedAt.addSecs(ChatViewModel::backgroundRunLifetimeSeconds),
                                      [self, messageId](ChatRunCancellationToken token) -> QCoro::Task<> {
                                          // The callback can fire after this object is gone, hence
                                          // the guarded pointer instead of a plain this.
                                          if (self)
                                              co_await self->expireBackgroundChatRun(messageId, token);
                                      });
}

QCoro::Task<> ChatRunFinisher::expireBackgroundChatRun(QUuid messageId, ChatRunCancellationToken token)
{
    const auto run = m_chat.taskState()->run(messageId);
    if (!run || run->placement != ChatRunPlacement::background || run->phase.isTerminal())
        co_return;
    const QString sessionKey = run->gatewayBinding.sessionKey;
    // A run without a run id is addressed by its idempotency key.
    const QString lookupId = run->gatewayBinding.runId.value_or(run->gatewayBinding.idempotencyKey);

    QPointer<ChatRunFinisher> self(this);
    // Holding the shared pointer keeps the gateway alive until the abort has returned.
    const std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    if (gateway) {
        auto aborting = gateway->abortChat(sessionKey, lookupId);
        co_await std::move(aborting);
    }
    // The pointer has to be tested first, since the lines below use members.
    if (!self || token->isCancelled())
        co_return;
    // During the abort the run may have ended or been bound to something else, so the state read
    // before the wait no longer counts.
    if (!sameLiveRun(messageId, lookupId, sessionKey))
        co_return;
    const ChatRunTerminalOutcome outcome = ChatRunTerminalOutcome::timedOut(
        ChatViewModel::notice("The task timed out and has been terminated. You can try again or switch to another agent."));
    auto finishing = m_chat.finishInterruptedChatRun(messageId, outcome, token);
    co_await std::move(finishing);
}

// Compares the effective lookup id, not the separate fields. A run first known by key "a" that
// later gets run id "a" is still the same; run id "b" makes it a different one.
std::optional<ChatRunState> ChatRunFinisher::sameLiveRun(const QUuid &messageId, const QString &lookupId,
                                                         const QString &sessionKey) const
{
    const auto run = m_chat.taskState()->run(messageId);
    if (!run || run->phase.isTerminal())
        return std::nullopt;
    const QString currentLookupId = run->gatewayBinding.runId.value_or(run->gatewayBinding.idempotencyKey);
    if (currentLookupId != lookupId || run->gatewayBinding.sessionKey != sessionKey)
        return std::nullopt;
    return run;
}

void ChatRunFinisher::updatePersistedChatRunMessage(const ChatRunState &run, const QString &content,
                                                    ChatMessage::TaskStatus status,
                                                    const QList<ChatActivityEvent> &activityEvents)
{
    ChatSessionFiles *files = m_chat.sessionFiles();
    auto messages = files->loadSessionMessages(run.identity.sessionId);
    const qsizetype index = messages ? ChatMessage::indexOf(*messages, run.identity.messageId) : -1;
    // A reply the user deleted or rewound away stays gone.
    if (index < 0) {
        qCCritical(chatLog().category()).noquote()
            << PhaseLog::formatFields(QStringLiteral("chat_terminal_message_missing"),
                                      {{QStringLiteral("messageId"), ChatMessage::uuidText(run.identity.messageId)},
                                       {QStringLiteral("session"), ChatMessage::uuidText(run.identity.sessionId)}});
        return;
    }

    const ChatMessage &stored = (*messages)[index];
    ChatMessage replacement = stored;
    replacement.role = ChatMessage::ChatRole::assistant;
    replacement.taskStatus = status;
    replacement.completedAt = m_chat.now();
    // A cancelled run with no text keeps what was stored. With other statuses empty content is
    // written as it is.
    replacement.content = status == ChatMessage::TaskStatus::cancelled && content.isEmpty() ? stored.content : content;
    // An empty list means no news, so the stored events are kept.
    replacement.activityEvents = activityEvents.isEmpty() ? stored.activityEvents.list() : activityEvents;
    replacement.agentId = stored.agentId ? stored.agentId : NullableText(run.identity.agentId);
    replacement.gatewayEntryId = ChatMessage::normalizedIdentity(stored.gatewayEntryId);
    replacement.idempotencyKey = ChatMessage::normalizedIdentity(stored.idempotencyKey);
    (*messages)[index] = replacement;
    files->saveSessionMessages(run.identity.sessionId, *messages, true);
}

void ChatRunFinisher::applyGatewayIdentityBackfill(const QUuid &sessionId, const QString &agentId,
                                                   const QList<GatewayHistoryMessageSnapshot> &history)
{
    if (history.isEmpty())
        return;
    const QList<ChatGatewayMessageIdentity> entries = identities(history);
    ChatRuntimeState *runtime = m_chat.runtimeState();

    const bool isOpen = m_chat.navigation()->selectedSessionId(agentId) == sessionId;
    // Live lists are keyed by agent and stashes by session, so the live list is used only when
    // this session is the selected one.
    if (isOpen && runtime->chatMessagesByAgent().contains(agentId)) {
        const QList<ChatMessage> live = runtime->messages(agentId);
        const QList<ChatMessage> bound = ChatMessageGatewayIdentityBinder::applying(live, entries);
        // An unchanged list is not set again, which spares a needless state change.
        if (bound != live)
            runtime->setMessages(agentId, bound);
    } else if (runtime->chatMessagesByInactiveSession().contains(sessionId)) {
        const QList<ChatMessage> stashed = runtime->chatMessagesByInactiveSession().value(sessionId);
        const QList<ChatMessage> bound = ChatMessageGatewayIdentityBinder::applying(stashed, entries);
        if (bound != stashed)
            runtime->setInactiveSessionMessages(sessionId, bound);
    }

    // The file is handled whichever branch ran above, also when the chat is not in memory. It is
    // bound from its own content, as it can differ from the list in memory.
    ChatSessionFiles *files = m_chat.sessionFiles();
    const auto stored = files->loadSessionMessages(sessionId);
    if (!stored)
        return;
    const QList<ChatMessage> bound = ChatMessageGatewayIdentityBinder::applying(*stored, entries);
    if (bound != *stored)
        files->saveSessionMessages(sessionId, bound, false);
}
