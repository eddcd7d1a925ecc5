#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatStreamState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The messages on screen per agent, the chats that left the screen with a run
// still in flight, and the live text of every streaming reply. Every
// assignment notifies, even an equal one.
class ChatRuntimeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")

public:
    using MessageList = QList<ChatMessage>;

    explicit ChatRuntimeState(QObject *parent = nullptr);

    const QHash<QString, MessageList> &chatMessagesByAgent() const { return m_chatMessagesByAgent; }
    void setChatMessagesByAgent(const QHash<QString, MessageList> &value);
    MessageList messages(const QString &agentId) const { return m_chatMessagesByAgent.value(agentId); }
    void setMessages(const QString &agentId, const MessageList &messages);
    // Changes one message where it stands, without copying the chat.
    void replaceMessage(const QString &agentId, qsizetype index, const ChatMessage &message);
    void appendMessage(const QString &agentId, const ChatMessage &message);

    const QHash<QUuid, MessageList> &chatMessagesByInactiveSession() const { return m_chatMessagesByInactiveSession; }
    void setChatMessagesByInactiveSession(const QHash<QUuid, MessageList> &value);
    void setInactiveSessionMessages(const QUuid &sessionId, const MessageList &messages);
    void replaceInactiveSessionMessage(const QUuid &sessionId, qsizetype index, const ChatMessage &message);
    void removeInactiveSession(const QUuid &sessionId);

    const QHash<QUuid, ChatActiveStreamState> &activeStreamStatesByMessageId() const { return m_activeStreamStates; }
    void setActiveStreamStatesByMessageId(const QHash<QUuid, ChatActiveStreamState> &value);
    // Stores the stream state unless it equals the stored one.
    void updateActiveStreamState(const QUuid &messageId, const QString &visibleDraftText,
                                 const QList<ChatActivityEvent> &activityEvents);
    void removeActiveStreamState(const QUuid &messageId);

    const QSet<QUuid> &loadingSessionIds() const { return m_loadingSessionIds; }
    void setLoadingSessionIds(const QSet<QUuid> &value);

Q_SIGNALS:
    void chatMessagesByAgentChanged();
    // Finer grained, for views that update one row: an agent's whole list was
    // set, one of its messages replaced, or one appended at its end.
    void agentMessagesReset(const QString &agentId);
    void agentMessageReplaced(const QString &agentId, qsizetype index);
    void agentMessageAppended(const QString &agentId);
    void chatMessagesByInactiveSessionChanged();
    void activeStreamStatesByMessageIdChanged();
    // The stream state of this reply was set or removed.
    void activeStreamStateChanged(const QUuid &messageId);
    void loadingSessionIdsChanged();

private:
    QHash<QString, MessageList> m_chatMessagesByAgent;
    QHash<QUuid, MessageList> m_chatMessagesByInactiveSession;
    QHash<QUuid, ChatActiveStreamState> m_activeStreamStates;
    QSet<QUuid> m_loadingSessionIds;
};
