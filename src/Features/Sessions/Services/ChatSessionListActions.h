#pragma once

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ChatSessionStore;
class SessionNavigationState;

// What the chat list's actions need of the window's selection.
struct ChatSessionListOperations
{
    ChatSessionStore *store = nullptr;
    SessionNavigationState *state = nullptr;
    // The agent a chat belongs to, the selected agent's when the chat is unknown.
    std::function<QString(const QUuid &sessionId)> agentOf;
    std::function<std::optional<QUuid>(const QString &agentId)> selectedSessionId;
    // The chat is about to go: its runs are stopped.
    std::function<void(const QUuid &sessionId)> cancelRuns;
    // The chat went from the store; `wasActive` when it was the agent's open chat.
    std::function<void(const QUuid &sessionId, const QString &agentId, bool wasActive)> deleted;
    // The agent's open chat left the list: the next one opens.
    std::function<void(const QString &agentId)> promoteNext;
    // The store's index changed: the sidebar's lists follow.
    std::function<void()> listsChanged;
    std::function<void(const QString &message)> showError;
};

// The sidebar's actions on a chat row, its list filter and the Markdown export.
class ChatSessionListActions : public QObject
{
    Q_OBJECT

public:
    explicit ChatSessionListActions(ChatSessionListOperations operations, QObject *parent = nullptr);

    void renameSession(const QString &sessionId, const QString &title);
    void deleteSession(const QString &sessionId);
    void togglePinSession(const QString &sessionId);
    void archiveSession(const QString &sessionId);
    void unarchiveSession(const QString &sessionId);
    void setSessionListFilter(ChatSessionListFilter filter);
    // The export's proposed file name, for the view's save dialog; empty when
    // the chat cannot be loaded.
    QString exportFileName(const QString &sessionId);
    // Writes the chat as Markdown to the path the user chose; a failure is shown.
    bool exportSession(const QString &sessionId, const QString &targetPath);
    static QString sessionMarkdown(const ChatSession &session);

private:
    ChatSessionListOperations m_operations;
};
