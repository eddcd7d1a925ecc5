#pragma once

#include "Features/Chat/ViewModels/ChatTimelineSource.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class ChatRuntimeState;
class ChatTimelineFeed;
class SessionNavigationState;
class TaskActivityState;

// The chat page's timeline: the selected agent's chat as list rows. The feed
// keeps the rows in step with the chat state; a change of agent rebuilds them
// once. A chat shows its newest messages first; each request for earlier ones
// shows more, per chat, for as long as the window lives.
class SelectedChatTimeline : public ChatTimelineSource
{
    Q_OBJECT

public:
    static constexpr int defaultHistoryTailLimit = 30;
    static constexpr int historyTailLimitStep = 100;

    // `agentWorkspace` is the folder file names resolve against in a chat of no project.
    SelectedChatTimeline(SessionNavigationState *navigation, ChatRuntimeState *chat, TaskActivityState *tasks,
                         std::function<QString(const QString &agentId)> agentWorkspace, QObject *parent = nullptr);

    ChatTimelineListModel *model() const override { return m_timeline; }
    QString currentActiveSessionId() const override;
    int currentMessageCount() const override;
    int hiddenEarlierCount() const override;
    void loadEarlierMessages() override;

private:
    void publishSelection();
    void followWorkspaceRoot();
    std::optional<qsizetype> currentHistoryTailLimit() const;

    SessionNavigationState *m_navigation;
    ChatRuntimeState *m_chat;
    std::function<QString(const QString &agentId)> m_agentWorkspace;
    ChatTimelineListModel *m_timeline;
    ChatTimelineFeed *m_feed;
    QHash<QString, int> m_historyTailLimitBySession;
    QString m_lastActiveSessionId;
    int m_lastMessageCount = 0;
    int m_lastHiddenEarlierCount = 0;
};
