#pragma once

#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include <QObject>

// A timeline model that view tests fill and grow step by step.
class ScriptedChatTimeline : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatTimelineListModel *model READ model CONSTANT)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(int hiddenEarlierCount READ hiddenEarlierCount NOTIFY messagesChanged)

public:
    explicit ScriptedChatTimeline(QObject *parent = nullptr);

    ChatTimelineListModel *model() const { return m_model; }
    int messageCount() const { return int(m_messages.size()); }
    int hiddenEarlierCount() const;

    // Shows only the newest `limit` messages, as the dashboard does per chat.
    Q_INVOKABLE void setTailLimit(int limit);
    // What the dashboard does on a request for earlier messages.
    Q_INVOKABLE void loadEarlier();

    // Appends a message and returns its id.
    Q_INVOKABLE QString append(bool fromUser, const QString &text);
    // Appends a user message with attached files, as a sent turn leaves it.
    Q_INVOKABLE QString appendWithAttachments(const QString &text, const QList<QUrl> &attachments);
    // Appends `count` alternating user and assistant messages of a few lines.
    Q_INVOKABLE void appendConversation(int count);
    // Replaces every message with `count` new ones at once, as a chat switch does.
    Q_INVOKABLE void switchToNewChat(int count);
    // A reply that has produced nothing yet.
    Q_INVOKABLE QString appendWaitingReply();
    // The notice a finished background task leaves, pointing at `targetId`.
    Q_INVOKABLE QString appendNotice(const QString &text, const QString &targetId);
    // Adds text to the last message, as a streamed delta would.
    Q_INVOKABLE void growLast(const QString &text);
    Q_INVOKABLE QString idAt(int row) const;

Q_SIGNALS:
    void messagesChanged();

private:
    QString appendMessage(ChatMessage message);

    ChatTimelineListModel *m_model;
    QList<ChatMessage> m_messages;
};
