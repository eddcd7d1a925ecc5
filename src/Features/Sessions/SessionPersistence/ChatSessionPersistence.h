#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Sessions/Models/ChatSession.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ChatRuntimeState;
class ChatSessionFiles;
class ChatSessionStore;
class PhaseLog;
class QTimer;
class SessionNavigationState;

// What saving and restoring chats needs of the window's selection.
struct ChatSessionPersistenceOperations
{
    ChatSessionStore *store = nullptr;
    SessionNavigationState *state = nullptr;
    ChatRuntimeState *chat = nullptr;
    ChatSessionFiles *files = nullptr;
    std::function<QString()> selectedAgentId;
    std::function<std::optional<QUuid>(const QString &agentId)> selectedSessionId;
    // The chat a changed conversation is saved into, made when the agent has none.
    std::function<QUuid(const QString &agentId, const QList<ChatMessage> &seedMessages)> activeSessionIdForSave;
    std::function<std::optional<QString>(const QString &agentId)> activeProjectId;
    std::function<QString(const QString &agentId, const QUuid &sessionId)> sessionKey;
    // The agent's open chat is new and still empty: it leaves the lists unless stored.
    std::function<void(const QString &agentId)> discardEmptyPending;
    // The store's index changed: the sidebar's lists follow.
    std::function<void()> listsChanged;
};

// Moves conversations between the live chat state and the chat session
// files: changed chats are saved a short while after they change, stored
// chats are read back when they are put on screen.
class ChatSessionPersistence : public QObject
{
    Q_OBJECT

public:
    // Waits that tests shorten.
    struct Timings
    {
        int debounceMs = 500;
        double saveDelaySeconds = 0.5;
    };

    explicit ChatSessionPersistence(ChatSessionPersistenceOperations operations, QObject *parent = nullptr);

    void setTimings(const Timings &timings);

    void persistChangedSessions(const QHash<QString, QList<ChatMessage>> &messagesByAgent);
    void persistInactiveSessions(const QHash<QUuid, QList<ChatMessage>> &messagesBySession);
    // Each agent opens its newest chat with a conversation; the selected
    // agent's is put on screen. Putting a stored chat back is no edit to save.
    void restoreActiveSessions();
    // The selected chat of `agentId` is read when the live state lacks it.
    void ensureMessagesLoaded(const QString &agentId);
    // Puts the agent's just selected chat on screen from the first place that
    // has it: the stash of a chat left while a reply ran, the store's cache,
    // else the disk. The time since `started` goes into the switch log.
    void openSession(const QString &agentId, const QUuid &sessionId, QElapsedTimer started);
    // "SessionSwitchPerformance": the timing of chat switches.
    static const PhaseLog &switchLog();
    // Writes the agent's open chat now when it changed.
    void flushActiveSession(const QString &agentId);

    bool isLoading(const QUuid &sessionId) const;
    void markLoading(const QUuid &sessionId);
    void removeLoadingMark(const QUuid &sessionId);
    // Messages added while the stored conversation was being read stay, after the stored ones.
    void setLiveConversation(const QString &agentId, const QList<ChatMessage> &messages);
    // A chat put on screen has the core's transcript checked for its earlier turns.
    QCoro::Task<> reconcileGatewayTranscriptIfNeeded(QString agentId, QUuid sessionId, QList<ChatMessage> messages);
    ChatSession newSessionRecord(const QUuid &id, const QString &agentId, const std::optional<QString> &projectId) const;

private:
    // The length of a title derived from a chat's first message.
    static constexpr int derivedTitleLength = 30;

    QCoro::Task<> loadOnDemand(QString agentId, QUuid sessionId);
    QCoro::Task<> coldLoad(QString agentId, QUuid sessionId, QElapsedTimer started);
    void stampProject(ChatSession &session, const std::optional<QString> &projectId) const;

    ChatSessionPersistenceOperations m_operations;
    Timings m_timings;
    QTimer *m_activeDebounce;
    QTimer *m_inactiveDebounce;
};
