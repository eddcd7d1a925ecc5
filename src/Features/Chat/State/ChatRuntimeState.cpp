#include "Features/Chat/State/ChatRuntimeState.h"

ChatRuntimeState::ChatRuntimeState(QObject *parent)
    : QObject(parent)
{
}

void ChatRuntimeState::setChatMessagesByAgent(const QHash<QString, MessageList> &value)
{
    m_chatMessagesByAgent = value;
    Q_EMIT chatMessagesByAgentChanged();
}

void ChatRuntimeState::setMessages(const QString &agentId, const MessageList &messages)
{
    m_chatMessagesByAgent.insert(agentId, messages);
    Q_EMIT chatMessagesByAgentChanged();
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

void ChatRuntimeState::removeInactiveSession(const QUuid &sessionId)
{
    if (m_chatMessagesByInactiveSession.remove(sessionId))
        Q_EMIT chatMessagesByInactiveSessionChanged();
}

void ChatRuntimeState::setActiveStreamStatesByMessageId(const QHash<QUuid, ChatActiveStreamState> &value)
{
    m_activeStreamStates = value;
    Q_EMIT activeStreamStatesByMessageIdChanged();
}

void ChatRuntimeState::updateActiveStreamState(const QUuid &messageId, const QString &visibleDraftText,
                                               const QList<ChatActivityEvent> &activityEvents)
{
    const ChatActiveStreamState next{messageId, visibleDraftText, activityEvents};
    const auto existing = m_activeStreamStates.constFind(messageId);
    if (existing != m_activeStreamStates.cend() && *existing == next)
        return;
    m_activeStreamStates.insert(messageId, next);
    Q_EMIT activeStreamStatesByMessageIdChanged();
}

void ChatRuntimeState::removeActiveStreamState(const QUuid &messageId)
{
    if (m_activeStreamStates.remove(messageId))
        Q_EMIT activeStreamStatesByMessageIdChanged();
}

void ChatRuntimeState::setLoadingSessionIds(const QSet<QUuid> &value)
{
    m_loadingSessionIds = value;
    Q_EMIT loadingSessionIdsChanged();
}
