/*
 * Changes a reply in whichever in-memory list holds it, so callers need not know whether its chat
 * is open. The agent's live list is searched first and then the stashes of inactive sessions,
 * stopping at the first match. Changes go through the runtime state's replace methods, never
 * straight into the lists, which are read here by const reference. Notices about background tasks
 * are new messages added to the agent's live list. Nothing here writes to the chat files.
 */
#include "Features/Chat/Engine/ChatMessageUpdates.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

namespace {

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
    // The first finish sets the time; a later update of a finished reply keeps it.
    if (ChatMessage::isFinished(status) && !next.completedAt)
        next.completedAt = now;
    return next;
}

} // namespace

ChatMessageUpdates::ChatMessageUpdates(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

void ChatMessageUpdates::updateMessage(const QUuid &messageId, const QString &content, ChatMessage::TaskStatus status,
                                       const std::optional<QString> &agentId, const std::optional<QString> &agentEmoji,
                                       const QList<ChatActivityEvent> &activityEvents)
{
    // Without an agent the key is an empty string, and the stashes can still yield the message by
    // its id.
    const QString agentKey = agentId.value_or(QString());
    // Capturing by reference is fine because the function is called before this method returns;
    // storing it for later would leave dangling references.
    const Change change = [&](const ChatMessage &message) {
        return updated(message, content, status, agentId, agentEmoji, activityEvents, m_chat.now());
    };
    // The order matters: the stashes are searched only when the live list lacks the message.
    if (updateInLiveList(agentKey, messageId, change) || updateInStash(messageId, change))
        return;
    m_chat.logChat(QStringLiteral("UPDATE_FAILED: agent=%1 msg=%2 NOT FOUND in active or inactive!")
                       .arg(agentKey, ChatMessage::uuidText(messageId)));
}

bool ChatMessageUpdates::updateInLiveList(const QString &agentKey, const QUuid &messageId, const Change &change)
{
    ChatRuntimeState *runtime = m_chat.runtimeState();
    const auto &byAgent = runtime->chatMessagesByAgent();
    const auto live = byAgent.constFind(agentKey);
    if (live == byAgent.cend())
        return false;
    const qsizetype i = ChatMessage::indexOf(*live, messageId);
    if (i < 0)
        return false;
    const ChatMessage next = change(live->at(i));
    // An unchanged message still counts as found. Returning false here would start a search of the
    // stashes and could log a failure.
    if (next == live->at(i))
        m_chat.logChat(QStringLiteral("UPDATE_MSG_SKIPPED (active): agent=%1 msg=%2")
                           .arg(agentKey, ChatMessage::uuidText(messageId)));
    else
        runtime->replaceMessage(agentKey, i, next);
    // After the replacement the iterator is not used again, as the change may alter the list it
    // points into.
    return true;
}

bool ChatMessageUpdates::updateInStash(const QUuid &messageId, const Change &change)
{
    ChatRuntimeState *runtime = m_chat.runtimeState();
    const auto &stashes = runtime->chatMessagesByInactiveSession();
    for (auto it = stashes.cbegin(); it != stashes.cend(); ++it) {
        const qsizetype i = ChatMessage::indexOf(it.value(), messageId);
        if (i < 0)
            continue;
        // The key is copied before the replacement, which may change the container being walked.
        // Returning straight after it keeps the loop from using a stale iterator.
        const QUuid sessionId = it.key();
        const ChatMessage next = change(it.value().at(i));
        if (next == it.value().at(i))
            m_chat.logChat(QStringLiteral("UPDATE_MSG_SKIPPED (inactive): session=%1 msg=%2")
                               .arg(ChatMessage::uuidText(sessionId), ChatMessage::uuidText(messageId)));
        else
            runtime->replaceInactiveSessionMessage(sessionId, i, next);
        return true;
    }
    return false;
}

// The notice is a separate assistant message with its own id, and its scroll target leads to the
// reply it speaks of.
void ChatMessageUpdates::appendBackgroundNotification(const QString &agentId, const std::optional<QString> &agentEmoji,
                                                      bool completed, const QUuid &messageId)
{
    const QString name = m_chat.navigation()->agentDisplayName(agentId);
    const QString text = completed ? ChatViewModel::notice("✅ Background task from **%1** completed").arg(name)
                                   : ChatViewModel::notice("⚠️ Background task from **%1** timed out").arg(name);
    ChatMessage notification;
    notification.id = QUuid::createUuid();
    notification.role = ChatMessage::ChatRole::assistant;
    notification.content = text;
    notification.agentId = agentId;
    notification.agentEmoji = agentEmoji;
    // This is the state of the notice, not of the task, so a time-out notice is completed too.
    notification.taskStatus = ChatMessage::TaskStatus::completed;
    notification.scrollTargetId = messageId;
    notification.timestamp = m_chat.now();
    m_chat.runtimeState()->appendMessage(agentId, notification);
}

void ChatMessageUpdates::showInBackground(const QUuid &messageId, const QString &agentId)
{
    const auto message = m_chat.findMessage(messageId);
    if (!message)
        return;
    // Text may so far exist only in the stream's draft. With empty content but a draft of "Hel",
    // the reply does not count as empty and gets no waiting text.
    const bool empty = message->content.isEmpty()
        && m_chat.runtimeState()->activeStreamStatesByMessageId().value(messageId).visibleDraftText.isEmpty();
    const ChatMessage moved = message->withTaskStatus(
        ChatMessage::TaskStatus::background,
        empty ? std::optional<QString>(ChatViewModel::notice("⏳ Task running in background...")) : std::nullopt);
    replaceInLiveLists(moved, agentId);
}

// Searches in the same order as updateMessage, but takes a finished replacement and neither
// compares nor logs. A message found nowhere is silently left out.
void ChatMessageUpdates::replaceInLiveLists(const ChatMessage &message, const QString &agentId)
{
    ChatRuntimeState *runtime = m_chat.runtimeState();
    const auto &byAgent = runtime->chatMessagesByAgent();
    if (const auto live = byAgent.constFind(agentId); live != byAgent.cend()) {
        if (const qsizetype i = ChatMessage::indexOf(*live, message.id); i >= 0) {
            runtime->replaceMessage(agentId, i, message);
            return;
        }
    }
    const auto &stashes = runtime->chatMessagesByInactiveSession();
    for (auto it = stashes.cbegin(); it != stashes.cend(); ++it) {
        if (const qsizetype i = ChatMessage::indexOf(it.value(), message.id); i >= 0) {
            const QUuid sessionId = it.key();
            runtime->replaceInactiveSessionMessage(sessionId, i, message);
            return;
        }
    }
}
