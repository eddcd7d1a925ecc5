/*
 * Holds message lists by agent and by stashed session, live stream states by reply id, and the set
 * of loading sessions, and announces changes by signal. A change is stored before its signals go
 * out, so a slot that reads back sees the new value. For agent chats and stream states the broad
 * signal comes first, then a finer one naming the agent or reply; stashed chats and loading ids
 * have only the broad one.
 */
#include "Features/Chat/State/ChatRuntimeState.h"

ChatRuntimeState::ChatRuntimeState(QObject *parent)
    : QObject(parent)
{
}

void ChatRuntimeState::setChatMessagesByAgent(const QHash<QString, MessageList> &value)
{
    // Collects old and new keys before the map is overwritten, so agents that drop out are reset
    // too. With a and b stored and b and c coming in, the resets go to a, b and c.
    QSet<QString> agents(m_chatMessagesByAgent.keyBegin(), m_chatMessagesByAgent.keyEnd());
    agents.unite(QSet<QString>(value.keyBegin(), value.keyEnd()));
    m_chatMessagesByAgent = value;
    Q_EMIT chatMessagesByAgentChanged();
    // Loops over the local set, so a slot that changes the map cannot disturb the iteration.
    for (const QString &agentId : std::as_const(agents))
        Q_EMIT agentMessagesReset(agentId);
}

void ChatRuntimeState::setMessages(const QString &agentId, const MessageList &messages)
{
    m_chatMessagesByAgent.insert(agentId, messages);
    Q_EMIT chatMessagesByAgentChanged();
    Q_EMIT agentMessagesReset(agentId);
}

void ChatRuntimeState::replaceMessage(const QString &agentId, qsizetype index, const ChatMessage &message)
{
    // An unknown agent or an index outside the list changes nothing and emits nothing. Lists
    // handed out earlier keep their old content, since Qt containers detach on write.
    const auto messages = m_chatMessagesByAgent.find(agentId);
    if (messages == m_chatMessagesByAgent.end() || index < 0 || index >= messages->size())
        return;
    (*messages)[index] = message;
    Q_EMIT chatMessagesByAgentChanged();
    Q_EMIT agentMessageReplaced(agentId, index);
}

void ChatRuntimeState::appendMessage(const QString &agentId, const ChatMessage &message)
{
    // The subscript creates an empty list for an unknown agent, so the first message also starts
    // its chat.
    m_chatMessagesByAgent[agentId].append(message);
    Q_EMIT chatMessagesByAgentChanged();
    Q_EMIT agentMessageAppended(agentId);
}

void ChatRuntimeState::setChatMessagesByInactiveSession(const QHash<QUuid, MessageList> &value)
{
    m_chatMessagesByInactiveSession = value;
    Q_EMIT chatMessagesByInactiveSessionChanged();
}

void ChatRuntimeState::setInactiveSessionMessages(const QUuid &sessionId, const MessageList &messages)
{
    m_chatMessagesByInactiveSession.insert(sessionId, messages);
    Q_EMIT chatMessagesByInactiveSessionChanged();
}

void ChatRuntimeState::replaceInactiveSessionMessage(const QUuid &sessionId, qsizetype index,
                                                     const ChatMessage &message)
{
    // Ignores an unknown session or a bad index, as replaceMessage() does, but listeners are not
    // told which message changed.
    const auto stash = m_chatMessagesByInactiveSession.find(sessionId);
    if (stash == m_chatMessagesByInactiveSession.end() || index < 0 || index >= stash->size())
        return;
    (*stash)[index] = message;
    Q_EMIT chatMessagesByInactiveSessionChanged();
}

void ChatRuntimeState::removeInactiveSession(const QUuid &sessionId)
{
    // Removing a session that has no stash stays silent.
    if (m_chatMessagesByInactiveSession.remove(sessionId))
        Q_EMIT chatMessagesByInactiveSessionChanged();
}

void ChatRuntimeState::setActiveStreamStatesByMessageId(const QHash<QUuid, ChatActiveStreamState> &value)
{
    // Replies that lose their stream state need the signal as much as those that gain one, hence
    // the union taken before the assignment.
    QSet<QUuid> ids(m_activeStreamStates.keyBegin(), m_activeStreamStates.keyEnd());
    ids.unite(QSet<QUuid>(value.keyBegin(), value.keyEnd()));
    m_activeStreamStates = value;
    Q_EMIT activeStreamStatesByMessageIdChanged();
    for (const QUuid &id : std::as_const(ids))
        Q_EMIT activeStreamStateChanged(id);
}

void ChatRuntimeState::updateActiveStreamState(const QUuid &messageId, const QString &visibleDraftText,
                                               const QList<ChatActivityEvent> &activityEvents)
{
    const ChatActiveStreamState next{messageId, visibleDraftText, activityEvents};
    // A repeated update with the same text and activities stops here, which spares listeners a
    // refresh that shows nothing new.
    const auto existing = m_activeStreamStates.constFind(messageId);
    if (existing != m_activeStreamStates.cend() && *existing == next)
        return;
    m_activeStreamStates.insert(messageId, next);
    Q_EMIT activeStreamStatesByMessageIdChanged();
    Q_EMIT activeStreamStateChanged(messageId);
}

void ChatRuntimeState::removeActiveStreamState(const QUuid &messageId)
{
    if (!m_activeStreamStates.remove(messageId))
        return;
    Q_EMIT activeStreamStatesByMessageIdChanged();
    Q_EMIT activeStreamStateChanged(messageId);
}

void ChatRuntimeState::setLoadingSessionIds(const QSet<QUuid> &value)
{
    m_loadingSessionIds = value;
    Q_EMIT loadingSessionIdsChanged();
}
