#pragma once

#include "Core/Gateway/GatewayChatSendRequestRegistry.h"
#include "Features/Chat/Models/ChatTurn.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class ChatGatewayPort;
class ChatViewModel;

// The send of a prepared turn: the session's model and thinking patches,
// the `chat.send` request (again without thinking when the model refuses
// it), and the binding of the run the gateway acknowledged.
class ChatTurnSender : public QObject
{
    Q_OBJECT

public:
    explicit ChatTurnSender(ChatViewModel &chat);

    // False when the turn ended (failed or stopped) before its send.
    QCoro::Task<bool> applySessionPatches(std::shared_ptr<ChatTurn> turn);
    // Marks the send as started; false when the run is gone or stopped.
    bool enterSendPreamble(ChatTurn &turn);
    // True when the turn is to listen for its run's events.
    QCoro::Task<bool> sendTurn(std::shared_ptr<ChatTurn> turn);
    // Ends the turn's run with `text` as its reply.
    void failTurn(const ChatTurn &turn, const QString &text);
    // False once the run is gone, ended, rebound or stopped (a stop while
    // preparing finishes it here).
    bool canContinueChatRunAfterPreflight(const QUuid &messageId, const QString &sessionKey,
                                          const QString &idempotencyKey);

private:
    QCoro::Task<bool> applyModelPatch(std::shared_ptr<ChatTurn> turn);
    QCoro::Task<bool> applyThinkingPatch(std::shared_ptr<ChatTurn> turn);
    // The first `chat.send`, and the resend without thinking a refusal of it asks for.
    QCoro::Task<GatewayChatSendResult> sendWithThinkingFallback(std::shared_ptr<ChatTurn> turn);
    // A refused send ends the turn, as stopped when a stop came meanwhile.
    void handleRejection(const ChatTurn &turn, const GatewayChatSendResult &result);
    void bindSendResult(ChatTurn &turn, const GatewayChatSendResult &result);
    // A stop that came during the send: the run is aborted on the gateway.
    QCoro::Task<bool> abortIfStopped(std::shared_ptr<ChatTurn> turn);
    void acknowledge(ChatTurn &turn);

    ChatViewModel &m_chat;
};
