// The chats of the app's own that scheduled jobs send their runs into.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Models/CronConversationHistory.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"

namespace {

// Makes a record without messages, whose creation and update times are the same instant in UTC.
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

void DashboardViewModel::saveCronConversation(const QString &name, const QString &agentId, const QUuid &sessionId)
{
    const QString title = I18n::format(QStringLiteral("dashboard.cron.sessionTitle"), std::nullopt, {name});
    chatSessionStore()->saveSession(cronSessionRecord(sessionId, agentId, title));
    // The mirror is rebuilt after the save, so that it can take in the new record.
    rebuildSessionsMirror();
}

// Looks through the chats of every agent, since the caller knows only the session id. An unknown
// id gives an empty title.
QString DashboardViewModel::cronConversationTitle(const QUuid &sessionId) const
{
    const SessionsByAgent sessions = sessionState()->sessionsByAgent();
    for (const QList<ChatSessionMetadata> &chats : sessions) {
        for (const ChatSessionMetadata &chat : chats) {
            if (chat.id == sessionId)
                return chat.title;
        }
    }
    return {};
}

void DashboardViewModel::openCronConversation(const CronJobInfo &job)
{
    // A job whose target does not parse as a conversation has no chat to open, and the page in
    // view stays as it is.
    const auto conversation = CronConversationBinding::parse(job.sessionTarget);
    if (!conversation)
        return;
    // A record is made only when the store has none, so an existing chat keeps its messages and
    // title. The new record carries the bare job name, not the localized title that
    // saveCronConversation builds.
    if (!chatSessionStore()->loadSession(conversation->sessionId)) {
        chatSessionStore()->saveSession(cronSessionRecord(conversation->sessionId, conversation->agentId, job.name));
        rebuildSessionsMirror();
    }
    selectTab(DashboardTab::Chat);
    switchSession(conversation->sessionId, conversation->agentId);
    // Not awaited: the chat is switched to at once, and replies from the gateway are added when
    // they arrive.
    hydrateCronConversation(conversation->sessionId, conversation->agentId);
}

// The id and agent are taken by value because the caller returns at the first wait, and its own
// copies end with it.
QCoro::Task<> DashboardViewModel::hydrateCronConversation(QUuid sessionId, QString agentId)
{
    QPointer<DashboardViewModel> self(this);
    const QString sessionKey = m_chatViewModel->sessionKeyForAgent(agentId, sessionId);
    auto fetch = m_gatewayClient->fetchChatRecoverySnapshot(sessionKey);
    const std::optional<GatewayChatRecoverySnapshot> snapshot = co_await fetch;
    if (!self || !snapshot)
        co_return;
    // Loaded after the wait, so messages stored while the gateway was answering are part of the
    // comparison and are not overwritten by an older copy.
    ChatSession session = chatSessionStore()->loadSession(sessionId).value_or(
        cronSessionRecord(sessionId, agentId, ChatSession::defaultTitle()));
    const QList<ChatMessage> replies =
        CronConversationHistory::repliesToAppend(session.messages, snapshot->assistantMessages, agentId);
    // With nothing to add, the chat is not saved and its update time does not move.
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
