#pragma once

#include "Features/Chat/Models/ChatTurn.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class ChatGatewayPort;
class ChatViewModel;
class GatewayChatEvent;
struct GatewayConnectionState;

// The events of one turn's run, from the acknowledgement to its end: the
// streaming draft, tool activity, the final reply, and resends after a
// reconnection of a turn that was never bound.
class ChatTurnEventLoop : public QObject
{
    Q_OBJECT

public:
    explicit ChatTurnEventLoop(ChatViewModel &chat);

    // Returns when the turn's stream has ended or an event ended the run.
    QCoro::Task<> runEventLoop(std::shared_ptr<ChatTurn> turn);

private:
    // Event loop steps; false ends the loop.
    QCoro::Task<bool> handleTurnEvent(std::shared_ptr<ChatTurn> turn, GatewayChatEvent event);
    // Whether the event belongs to the turn's run; an unbound turn takes up the run id of its session's events.
    bool acceptsEvent(ChatTurn &turn, const GatewayChatEvent &event);
    bool handleRunEvent(ChatTurn &turn, const GatewayChatEvent &event);
    bool dispatchRunEvent(ChatTurn &turn, const GatewayChatEvent &event);
    void handleAborted(const ChatTurn &turn, const QString &runId);
    void handleError(const ChatTurn &turn, const GatewayChatEvent &event);
    void handleDelta(ChatTurn &turn, const GatewayChatEvent &event);
    bool handleFinal(ChatTurn &turn, const GatewayChatEvent &event);
    void handleActivity(ChatTurn &turn, const GatewayChatEvent &event);
    void showDraft(const ChatTurn &turn, const QList<ChatActivityEvent> &activity);
    QCoro::Task<bool> handleTransport(std::shared_ptr<ChatTurn> turn, GatewayConnectionState state);
    QCoro::Task<bool> probeAfterReconnect(std::shared_ptr<ChatTurn> turn);
    void recordRunEventDelivery(ChatTurn &turn, const QString &eventRunId);
    // Binds the turn's subscription and run to the run id and records the run in the in-flight file.
    void bindRun(ChatGatewayPort &gateway, const ChatTurn &turn, const QString &runId);
    void logFirstGatewayEventIfNeeded(ChatTurn &turn, const QString &kind, const QString &eventRunId,
                                      const std::optional<QString> &eventSessionKey);
    bool isDraftOpen(const QUuid &messageId) const;

    ChatViewModel &m_chat;
};
