/*
 * Keeps a local chat for each dedicated job conversation and fills it with the gateway's replies.
 * save creates the record, while open finds or recreates it from the job's session target, shows
 * it and starts hydrate. After each save to the store, sessionsChanged is called so that the lists
 * follow. The store, navigation and gateway pointers and the callbacks are used unchecked, so they
 * must be set.
 */
#include "Features/Cron/Services/CronConversations.h"

#include "Core/Gateway/GatewayClient.h"
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Models/CronConversationHistory.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"

namespace {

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

CronConversations::CronConversations(CronConversationOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

void CronConversations::save(const QString &name, const QString &agentId, const QUuid &sessionId)
{
    const QString title = I18n::format(QStringLiteral("dashboard.cron.sessionTitle"), std::nullopt, {name});
    m_operations.store->saveSession(cronSessionRecord(sessionId, agentId, title));
    m_operations.sessionsChanged();
}

// Searches the navigation state's lists across all agents, not the store.
QString CronConversations::title(const QUuid &sessionId) const
{
    const SessionsByAgent sessions = m_operations.navigation->sessionsByAgent();
    for (const QList<ChatSessionMetadata> &chats : sessions) {
        for (const ChatSessionMetadata &chat : chats) {
            if (chat.id == sessionId)
                return chat.title;
        }
    }
    return {};
}

void CronConversations::open(const CronJobInfo &job)
{
    const auto conversation = CronConversationBinding::parse(job.sessionTarget);
    if (!conversation)
        return;
    // The record is saved before the chat is shown, so that showChat finds it in the store.
    if (!m_operations.store->loadSession(conversation->sessionId)) {
        m_operations.store->saveSession(cronSessionRecord(conversation->sessionId, conversation->agentId, job.name));
        m_operations.sessionsChanged();
    }
    m_operations.showChat(conversation->sessionId, conversation->agentId);
    // Not awaited: the chat is on screen at once and the replies follow when they arrive.
    hydrate(conversation->sessionId, conversation->agentId);
}

// The arguments come by value because open returns while this is still waiting.
QCoro::Task<> CronConversations::hydrate(QUuid sessionId, QString agentId)
{
    QPointer<CronConversations> self(this);
    const QString sessionKey = m_operations.sessionKey(agentId, sessionId);
    auto fetch = m_operations.gateway->fetchChatRecoverySnapshot(sessionKey);
    const std::optional<GatewayChatRecoverySnapshot> snapshot = co_await fetch;
    if (!self || !snapshot)
        co_return;
    // Loaded only after the await, so messages saved during the wait are kept when the session is
    // written back. A chat deleted meanwhile is made again with the default title.
    ChatSession session = m_operations.store->loadSession(sessionId).value_or(
        cronSessionRecord(sessionId, agentId, ChatSession::defaultTitle()));
    const QList<ChatMessage> replies =
        CronConversationHistory::repliesToAppend(session.messages, snapshot->assistantMessages, agentId);
    // Nothing new means no save, so the chat's updated time stays as it was.
    if (replies.isEmpty())
        co_return;
    session.messages.append(replies);
    session.updatedAt = QDateTime::currentDateTimeUtc();
    m_operations.store->saveSession(session);
    m_operations.sessionsChanged();
    // A chat the user has left meanwhile is saved but not shown.
    if (m_operations.navigation->selectedSessionIdByAgent().value(agentId) == sessionId)
        m_operations.showMessages(agentId, session.messages);
}
