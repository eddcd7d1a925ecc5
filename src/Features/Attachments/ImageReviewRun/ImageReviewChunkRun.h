#pragma once

#include "Features/Attachments/ImageReviewRun/ImageReviewChunkAnswer.h"

#include "Features/Chat/Models/ChatRunState.h"
#include "Features/Chat/State/ChatRunCancellation.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class ChatGatewayPort;
class ChatViewModel;
class GatewayChatEvent;
class GatewayChatEventStream;
struct GatewayConnectionState;

// One chunk of an image review batch as a chat run in a gateway session of
// its own: it prepares the batch's run record for the chunk, sends the
// prompt, follows the run's events, resends once after a reconnection that
// left the send unconfirmed, and reconciles with the gateway when the events
// are lost. It never ends the turn's run; the batch run does. Main thread;
// one object per chunk, awaited by its owner.
class ImageReviewChunkRun
{
public:
    ImageReviewChunkRun(ChatViewModel &chat, ChatRunCancellationToken token);

    QCoro::Task<ImageReviewChunkAnswer> run(QString sessionKey, QString prompt, QUuid msgId, QString modelOverride);

private:
    // A step's answer, or nothing to go on listening.
    using Step = std::optional<ImageReviewChunkAnswer>;

    QCoro::Task<ImageReviewChunkAnswer> send(QString modelOverride);
    QCoro::Task<ImageReviewChunkAnswer> listen();
    QCoro::Task<ImageReviewChunkAnswer> streamEnded();
    QCoro::Task<Step> handleEvent(GatewayChatEvent event);
    QCoro::Task<Step> handleTransport(GatewayConnectionState state);
    QCoro::Task<Step> probeOrReconcile();
    QCoro::Task<ImageReviewChunkAnswer> reconcile(QString runId);
    QCoro::Task<bool> waitForRetry(QString runId);

    std::optional<ChatRunState> currentRun() const;
    bool isLive(const std::optional<ChatRunState> &run) const;
    bool isStopRequested() const;
    // The run is live and still bound to this chunk's run id and session.
    bool isSameRun(const QString &runId) const;
    void applyRunEvent(const ChatRunEvent &event) const;
    void bindRun(const QString &runId);
    void unsubscribe();
    ImageReviewChunkAnswer cancelledWithText() const { return ImageReviewChunkAnswer::cancelled(m_accumulatedText); }

    QPointer<ChatViewModel> m_chat;
    std::shared_ptr<ChatGatewayPort> m_gateway;
    ChatRunCancellationToken m_token;
    QString m_sessionKey;
    QString m_prompt;
    QUuid m_msgId;
    QString m_subscriberId;
    QString m_idempotencyKey;
    std::shared_ptr<GatewayChatEventStream> m_events;
    QString m_currentRunId;
    QString m_accumulatedText;
    int m_sendCount = 1;
};
