#pragma once

#include "Features/Attachments/Services/AttachmentProcessor.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatProjectRecord.h"
#include "Features/Chat/Models/ChatTranscriptTurn.h"
#include "Features/Chat/Models/ChatTurn.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class ChatTurnEventLoop;
class ChatTurnSender;
class ChatViewModel;

// One user turn, from the two new messages to the end of its run: the
// question and the waiting reply, the run, the preparation of the core
// session and the attachments, then the send and the turn's event loop.
// A commander message while a collaboration runs goes to it instead.
class ChatTurnRunner : public QObject
{
    Q_OBJECT

public:
    ChatTurnRunner(ChatViewModel &chat, ChatTurnSender &sender, ChatTurnEventLoop &eventLoop);

    // The turn is handed back once its event loop has ended.
    QCoro::Task<std::shared_ptr<ChatTurn>> runTurn(QString text, QList<QUrl> attachments);
    // Sends "/new" or "/reset" to the core and empties the chat only when that
    // turn completed, so a failed reset never loses the conversation.
    QCoro::Task<bool> sendResetCommand(QString command);

private:
    // What a turn reads of its chat before the first wait, for its send.
    struct SendContext
    {
        QList<ChatTranscriptTurn> priorTurns;
        std::optional<QString> knownGatewaySessionId;
        std::optional<ChatProjectRecord> project;
    };

    // The collaboration answers; no chat session, run or gateway request.
    QCoro::Task<> handOffToCollaboration(QString text);
    // The ids and the agent; an empty agent selection falls back to "main".
    void beginTurn(ChatTurn &turn, const QString &text, const QList<QUrl> &attachments);
    ChatMessage question(const ChatTurn &turn) const;
    SendContext appendQuestion(ChatTurn &turn, const ChatMessage &question);
    // The waiting reply; its time is the run's start.
    QDateTime appendReply(ChatTurn &turn);
    void registerRun(const ChatTurn &turn, const QDateTime &startedAt, bool imageReviewBatch);
    // Without a connection the turn fails; an image review batch goes to its runner, any other turn is sent.
    QCoro::Task<> dispatchTurn(std::shared_ptr<ChatTurn> turn, SendContext context, bool imageReviewBatch);
    // The core transcript, the attachments and the event subscription; false when the runner went away.
    QCoro::Task<bool> prepareSend(std::shared_ptr<ChatTurn> turn, SendContext context);
    QCoro::Task<> continueTurn(std::shared_ptr<ChatTurn> turn);

    ChatViewModel &m_chat;
    ChatTurnSender &m_sender;
    ChatTurnEventLoop &m_eventLoop;
    // Prepares each turn's attachments within the default inline budget.
    const AttachmentProcessor m_attachmentProcessor;
};
