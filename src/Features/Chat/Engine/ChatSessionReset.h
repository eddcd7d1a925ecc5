#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

class ChatViewModel;

// Resetting a chat: the open list is emptied, and the core's transcript of
// the chat is moved aside and its key dropped from the core's session index.
class ChatSessionReset : public QObject
{
    Q_OBJECT

public:
    explicit ChatSessionReset(ChatViewModel &chat);

    // Empties the selected agent's open chat and detaches it from its core session.
    void clearChat();

private:
    void resetAgentSession(const QString &agentId, const QUuid &sessionId);
    void moveTranscriptAside(const QString &transcript) const;
    // The core may have written the index meanwhile: the key is dropped from what is there now.
    static void dropIndexKey(const QString &indexPath, const QString &key);

    ChatViewModel &m_chat;
};
