#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/ViewModels/ChatNavigation.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ChatComposerState;
class ChatNotices;
class ChatRuntimeState;
class ChatSessionFilePort;
class ChatSessionListActions;
class ChatSessionPersistence;
class ChatSessionStore;
class ChatViewModel;
class SessionNavigationState;
class SessionNavigationViewModel;
class TaskActivityState;
struct ChatSessionListOperations;
struct ChatSessionPersistenceOperations;

// What the navigation reaches beside the chats: the composer's remembered
// models, the window's notices, the collaboration engine and the chat page.
struct ChatSessionNavigatorOperations
{
    ChatComposerState *composer = nullptr;
    ChatNotices *notices = nullptr;
    // The collaboration engine a message may be handed to; none until the first collaboration.
    std::function<CollabRoutingSource *()> collabEngine;
    // The chat page comes to the front when the agent it showed is deleted.
    std::function<void()> showChatPage;
};

// Which chat of each agent is open: switching, creating and choosing the next
// chat, the chats not yet saved, the project each agent works in, saving the
// open chat when the user leaves it and restoring the chats at start-up. The
// chat controller reaches the selection through it.
class ChatSessionNavigator : public ChatNavigation
{
    Q_OBJECT

public:
    ChatSessionNavigator(SessionNavigationViewModel *sessions, ChatSessionNavigatorOperations operations,
                         QObject *parent = nullptr);
    ~ChatSessionNavigator() override;

    // The chat controller whose turns go into these chats; given once, right
    // after it is made. The saving of chats and the list actions start with it.
    void attachChat(ChatViewModel *chat);
    // Fills the lists once the store has read its index, then restores each agent's chat.
    void restoreOnceIndexed();

    SessionNavigationState *state() const;
    ChatSessionStore *store() const;
    ChatSessionFilePort *files() const { return m_files.get(); }
    ChatSessionPersistence *persistence() const { return m_persistence; }
    // The sidebar's actions on a chat row, its list filter and the export.
    ChatSessionListActions *sessionList() const { return m_sessionList; }
    // Until the store's index is read an empty list means "still loading", not "no chats".
    bool sessionsRestored() const { return m_sessionsRestored; }

    QList<ChatMessage> chatMessages() const;
    void switchSession(const QUuid &sessionId);
    void switchSession(const QUuid &sessionId, const QString &agentId);
    void switchSessionGlobally(const QString &sessionId);
    QUuid createNewSession(const QString &agentId, const std::optional<QString> &projectId = std::nullopt);
    void promoteNextSession(const QString &agentId, const std::optional<QString> &projectId);
    bool hasInflightTask(const QUuid &sessionId) const;
    void cancelTasks(const QUuid &sessionId);
    std::optional<ChatSessionMetadata> sessionMetadata(const QUuid &sessionId) const;
    // The project the agent last worked in, whichever chat is open.
    std::optional<QString> activeProjectIdByAgent(const QString &agentId) const;
    const QHash<QString, ChatSessionMetadata> &pendingSessionMetadataByAgent() const { return m_pendingSessionMetadataByAgent; }
    void rebuildSessionsMirror();
    // The chats of a removed project, and all a deleted agent leaves behind.
    void forgetProjectChats(const QString &projectId, const QString &agentId);
    void removeDeletedAgentState(const QString &agentId);
    bool consumeSuppressNextSessionSwitchBottomScroll();

    // The chat controller's view of the selection.
    QString selectedAgentId() const override;
    void setSelectedAgentId(const QString &agentId) override;
    std::optional<QUuid> selectedSessionId(const QString &agentId) const override;
    std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages) override;
    QString agentDisplayName(const QString &agentId) const override;
    CollabRoutingSource *collabViewModel() const override;
    std::optional<QString> openChatProjectId(const QString &agentId) const override;
    std::optional<ChatProjectRecord> project(const QString &projectId) const override;

Q_SIGNALS:
    void sessionsRestoredChanged();

private:
    ChatRuntimeState *chatState() const;
    TaskActivityState *taskState() const;
    void selectSession(const QString &agentId, const std::optional<QUuid> &sessionId);
    void stashIfInflight(const QString &agentId);
    void discardEmptyPendingSessionIfNeeded(const QString &agentId);
    void dropConversations(const QSet<QUuid> &sessionIds);
    // The chat a changed conversation is saved into.
    QUuid activeSessionIdForSave(const QString &agentId, const QList<ChatMessage> &seedMessages);
    ChatSessionPersistenceOperations persistenceOperations();
    ChatSessionListOperations sessionListOperations();

    SessionNavigationViewModel *m_sessions;
    ChatSessionNavigatorOperations m_operations;
    std::unique_ptr<ChatSessionFilePort> m_files;
    QPointer<ChatViewModel> m_chat;
    ChatSessionPersistence *m_persistence = nullptr;
    ChatSessionListActions *m_sessionList = nullptr;
    QHash<QString, std::optional<QString>> m_activeProjectIdByAgent;
    QHash<QString, ChatSessionMetadata> m_pendingSessionMetadataByAgent;
    bool m_sessionsRestored = false;
    bool m_shouldSuppressNextSessionSwitchBottomScroll = false;
};
