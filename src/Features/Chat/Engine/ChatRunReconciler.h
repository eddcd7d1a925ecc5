#pragma once

#include "Features/Chat/Models/ChatRunState.h"
#include "Features/Chat/Models/ChatRunTerminalOutcome.h"
#include "Features/Chat/State/ChatRunCancellation.h"
#include "Features/Chat/State/ChatRunReconciliation.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class ChatGatewayPort;
class ChatRunFinisher;
struct GatewayConnectionState;

// Settling a run whose events were lost: the gateway is asked for the run's
// status and the chat history until the run can be finished, resumed or
// parked for the user's retry.
class ChatRunReconciler : public QObject
{
    Q_OBJECT

public:
    ChatRunReconciler(ChatViewModel &chat, ChatRunFinisher &finisher);

    void setTranscriptReplyReader(ChatViewModel::TranscriptReplyReader reader) { m_transcriptReplyReader = std::move(reader); }

    void scheduleChatRunReconciliation(const QUuid &messageId);
    QCoro::Task<> reconcileChatRun(QUuid messageId, ChatRunCancellationToken token);
    // The probe loop; without a token it runs until it settles.
    QCoro::Task<ChatRunReconciliationResult> reconcileChatRunOutcome(QUuid messageId, ChatRunCancellationToken token);
    QCoro::Task<std::optional<ChatRunReconciliationObservation>> fetchChatRunReconciliationObservation(ChatRunState run);
    void applyRecoveredChatDraft(const QUuid &messageId, const std::optional<QString> &bufferedText);
    // Ends a run that will get no final text: the partial reply the core's
    // transcript holds becomes the draft when it is longer than the live one.
    QCoro::Task<> finishInterruptedChatRun(QUuid messageId, ChatRunTerminalOutcome outcome,
                                           ChatRunCancellationToken token);

private:
    // What one probe loop keeps between its probes.
    struct ProbeLoop
    {
        QUuid messageId;
        ChatRunCancellationToken token;
        std::shared_ptr<ChatGatewayPort> gateway;
        QString sessionKey;
        QString lookupId;
        QDateTime giveUpAt;
        int probeFailures = 0;
        int authoritativeWaits = 0;
    };
    using Result = ChatRunReconciliationResult;

    // One pass of the loop: a result ends it, nothing goes on probing.
    QCoro::Task<std::optional<Result>> probeOnce(ProbeLoop &loop);
    QCoro::Task<Result> giveUp(ProbeLoop &loop);
    QCoro::Task<std::optional<Result>> waitForConnection(ProbeLoop &loop);
    QCoro::Task<std::optional<Result>> afterFailedProbe(ProbeLoop &loop);
    QCoro::Task<std::optional<Result>> afterObservation(ProbeLoop &loop, ChatRunState run,
                                                        ChatRunReconciliationObservation observation);
    // The run's end when this observation settles it.
    std::optional<Result> settledResult(const ChatRunState &run, const ChatRunReconciliationObservation &observation) const;
    // The loop's own run is still live, bound as when it started, and the loop not cancelled.
    static bool stillOurs(const QPointer<ChatRunReconciler> &self, const ProbeLoop &loop);
    // Sleeps on the run clock; false when the loop should end instead.
    static QCoro::Task<bool> pause(QPointer<ChatRunReconciler> self, double seconds, ChatRunCancellationToken token);
    // Shows the client's reconnection on the run; false once the client gave up.
    bool mirrorConnectionState(const QUuid &messageId, const GatewayConnectionState &state);
    void adoptTranscriptDraft(const QUuid &messageId, const QString &text);

    ChatViewModel &m_chat;
    ChatRunFinisher &m_finisher;
    ChatViewModel::TranscriptReplyReader m_transcriptReplyReader;
};
