#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QObject>

#include <functional>
#include <optional>

class ChatViewModel;

// The reply updates the turn, run finishing and the move to the background
// share: a message changed wherever it lives in memory (the agent's live
// list, else the stash of its chat) and the background notice.
class ChatMessageUpdates : public QObject
{
    Q_OBJECT

public:
    explicit ChatMessageUpdates(ChatViewModel &chat);

    // An identical message is left alone; a missing one is only logged.
    void updateMessage(const QUuid &messageId, const QString &content, ChatMessage::TaskStatus status,
                       const std::optional<QString> &agentId, const std::optional<QString> &agentEmoji,
                       const QList<ChatActivityEvent> &activityEvents);
    void appendBackgroundNotification(const QString &agentId, const std::optional<QString> &agentEmoji, bool completed,
                                      const QUuid &messageId);
    // The reply of a run just moved to the background; a reply still empty says so.
    void showInBackground(const QUuid &messageId, const QString &agentId);

private:
    using Change = std::function<ChatMessage(const ChatMessage &)>;

    // True when the agent's live list holds the message (changed, or left alone when the change is none).
    bool updateInLiveList(const QString &agentKey, const QUuid &messageId, const Change &change);
    bool updateInStash(const QUuid &messageId, const Change &change);
    void replaceInLiveLists(const ChatMessage &message, const QString &agentId);

    ChatViewModel &m_chat;
};
