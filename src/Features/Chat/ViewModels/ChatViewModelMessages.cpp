// Message updates shared by the turn engine and run finishing.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"

namespace {

// Works on a copy, so callers can compare the result with the original and skip a write that
// changes nothing.
ChatMessage updated(const ChatMessage &message, const QString &content, ChatMessage::TaskStatus status,
                    const std::optional<QString> &agentId, const std::optional<QString> &agentEmoji,
                    const QList<ChatActivityEvent> &activityEvents, const QDateTime &now)
{
    ChatMessage next = message;
    next.content = content;
    next.taskStatus = status;
    next.agentId = agentId;
    next.agentEmoji = agentEmoji;
    next.activityEvents = activityEvents;
    // The first completion time is kept. Repeating a finished update therefore yields an equal
    // message, which updateMessage then skips.
    if (ChatMessage::isFinished(status) && !next.completedAt)
        next.completedAt = now;
    return next;
}

} // namespace

// Looks for the message in the live list of the given agent, then in the stashed lists of inactive
// sessions, and stops at the first match. Stored sessions are not touched here.
void ChatViewModel::updateMessage(const QUuid &messageId, const QString &content, ChatMessage::TaskStatus status,
                                  const std::optional<QString> &agentId, const std::optional<QString> &agentEmoji,
                                  const QList<ChatActivityEvent> &activityEvents)
{
    // Without an agent id the live lookup uses the empty key; the stashes are still searched,
    // since they are keyed by session.
    const QString agentKey = agentId.value_or(QString());
    const auto &byAgent = m_runtimeState->chatMessagesByAgent();
    if (const auto live = byAgent.constFind(agentKey); live != byAgent.cend()) {
        if (const qsizetype i = ChatMessage::indexOf(*live, messageId); i >= 0) {
            const ChatMessage next = updated(live->at(i), content, status, agentId, agentEmoji, activityEvents, now());
            if (next == live->at(i)) {
                logChat(QStringLiteral("UPDATE_MSG_SKIPPED (active): agent=%1 msg=%2").arg(agentKey, ChatMessage::uuidText(messageId)));
                return;
            }
            m_runtimeState->replaceMessage(agentKey, i, next);
            return;
        }
    }

    const auto &stashes = m_runtimeState->chatMessagesByInactiveSession();
    for (auto it = stashes.cbegin(); it != stashes.cend(); ++it) {
        const qsizetype i = ChatMessage::indexOf(it.value(), messageId);
        if (i < 0)
            continue;
        // The key is copied out because the replacement below changes the container that the
        // iterator walks. For the same reason the loop must not go on after it.
        const QUuid sessionId = it.key();
        const ChatMessage next = updated(it.value().at(i), content, status, agentId, agentEmoji, activityEvents, now());
        if (next == it.value().at(i)) {
            logChat(QStringLiteral("UPDATE_MSG_SKIPPED (inactive): session=%1 msg=%2")
                        .arg(ChatMessage::uuidText(sessionId), ChatMessage::uuidText(messageId)));
            return;
        }
        m_runtimeState->replaceInactiveSessionMessage(sessionId, i, next);
        return;
    }
    // Reached when neither place holds the message; the update is logged and dropped.
    // finishChatRun avoids this by writing to the stored session when findMessage has no result.
    logChat(QStringLiteral("UPDATE_FAILED: agent=%1 msg=%2 NOT FOUND in active or inactive!")
                .arg(agentKey, ChatMessage::uuidText(messageId)));
}

// Adds a separate message to the agent's list and leaves the reply of the run as it is.
void ChatViewModel::appendBackgroundNotification(const QString &agentId, const std::optional<QString> &agentEmoji,
                                                 bool completed, const QUuid &messageId)
{
    const QString name = m_navigation->agentDisplayName(agentId);
    const QString text = completed ? notice("✅ Background task from **%1** completed").arg(name)
                                   : notice("⚠️ Background task from **%1** timed out").arg(name);
    ChatMessage notification;
    // The notification has an id of its own, so lookups by the reply's id do not find it;
    // scrollTargetId carries the link to the reply.
    notification.id = QUuid::createUuid();
    notification.role = ChatMessage::ChatRole::assistant;
    notification.content = text;
    notification.agentId = agentId;
    notification.agentEmoji = agentEmoji;
    // This is the status of the notification, which has nothing left to wait for, so it is
    // completed even when the text reports a timeout.
    notification.taskStatus = ChatMessage::TaskStatus::completed;
    notification.scrollTargetId = messageId;
    notification.timestamp = now();
    m_runtimeState->appendMessage(agentId, notification);
}

// Switches a live run to background placement, sets its deadline and then marks its reply. For a
// run that is unknown, ended or already in the background it does nothing.
void ChatViewModel::moveTaskToBackground(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal() || run->placement == ChatRunPlacement::background)
        return;
    // The event has to come before the deadline is scheduled, because
    // scheduleBackgroundRunHardDeadline reads the placement and cancels the deadline of a run that
    // is not in the background.
    m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::movedToBackground));
    m_coordinator->scheduleAutomaticBackground(messageId, std::nullopt, {});
    scheduleBackgroundRunHardDeadline(messageId);
    recomputeIsSendingMessage();

    const auto message = findMessage(messageId);
    // The run stays in the background even when its reply is in none of the lists; there is just
    // no message to mark.
    if (!message)
        return;
    // Streamed text may not have reached the message content yet, so the draft is checked too. An
    // id without a stream yields a default state here.
    const bool empty = message->content.isEmpty()
        && m_runtimeState->activeStreamStatesByMessageId().value(messageId).visibleDraftText.isEmpty();
    // The waiting text is passed only when there is nothing to show; otherwise it would stand in
    // place of text the user can already read.
    const ChatMessage moved = message->withTaskStatus(
        ChatMessage::TaskStatus::background,
        empty ? std::optional<QString>(notice("⏳ Task running in background...")) : std::nullopt);
    replaceInLiveLists(moved, run->identity.agentId);
}

// Searches in the same order as updateMessage but replaces without comparing. The result says
// whether the message was found.
bool ChatViewModel::replaceInLiveLists(const ChatMessage &message, const QString &agentId)
{
    const auto &byAgent = m_runtimeState->chatMessagesByAgent();
    if (const auto live = byAgent.constFind(agentId); live != byAgent.cend()) {
        if (const qsizetype i = ChatMessage::indexOf(*live, message.id); i >= 0) {
            m_runtimeState->replaceMessage(agentId, i, message);
            return true;
        }
    }
    const auto &stashes = m_runtimeState->chatMessagesByInactiveSession();
    for (auto it = stashes.cbegin(); it != stashes.cend(); ++it) {
        if (const qsizetype i = ChatMessage::indexOf(it.value(), message.id); i >= 0) {
            // Copied for the same reason as in updateMessage: the call below changes the container
            // behind the iterator.
            const QUuid sessionId = it.key();
            m_runtimeState->replaceInactiveSessionMessage(sessionId, i, message);
            return true;
        }
    }
    return false;
}
