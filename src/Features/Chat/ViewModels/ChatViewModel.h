#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatProjectRecord.h"
#include "Features/Chat/Models/ChatSessionEntry.h"
#include "Features/Chat/Models/ChatTurn.h"
#include "Features/Chat/Models/StoppedRunIsolationOutcome.h"
#include "Features/Chat/Models/ChatRunState.h"
#include "Features/Chat/Models/ChatRunTerminalOutcome.h"
#include "Features/Chat/Models/PersistedInFlightRun.h"
#include "Features/Chat/Models/ThinkingEffort.h"
#include "Features/Chat/State/ChatRunCancellation.h"
#include "Features/Chat/State/ChatRunReconciliation.h"
#include "Features/Chat/ViewModels/ChatControllerLinks.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ChatComposerState;
class CollabRoutingSource;
class ChatGatewayPort;
class ChatInFlightRecovery;
class ChatMessageUpdates;
class ChatRunFinisher;
class ChatRunLifecycleCoordinator;
class ChatRunReconciler;
class ChatRunStopper;
class ChatSessionReset;
class ChatTurnEventLoop;
class ChatTurnRunner;
class ChatTurnSender;
class ChatRuntimeState;
class GatewayClient;
class InFlightRunStore;
class LocalImageReviewBatchRunner;
class TaskActivityState;
class GatewayChatEvent;
struct GatewayConnectionState;
struct GatewayHistoryMessageSnapshot;

// The chat controller between the chat screen and the gateway: it owns the
// live chat state and the run registry, maps connection changes onto runs
// and keeps the composer's busy flag. Its work is done by its parts: the
// turn (its start, and the session patches and send), the turn's event loop,
// reconciliation of runs whose events were lost, finishing a run exactly
// once, stopping, taking up the runs of the previous launch, message updates
// and the chat reset. Main thread only.
class ChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(ChatRuntimeState *runtimeState READ runtimeState CONSTANT)
    Q_PROPERTY(TaskActivityState *taskState READ taskState CONSTANT)

public:
    static constexpr int backgroundRunLifetimeSeconds = 3600;
    static constexpr int unacknowledgedSendGraceSeconds = 60;
    static constexpr const char *autoBackgroundKey = "chat.autoBackgroundAfterSeconds";

    // The links' ports are required. Absent objects are created empty; the
    // controller owns what it creates.
    explicit ChatViewModel(const ChatControllerLinks &links, ChatRuntimeState *runtimeState = nullptr,
                           TaskActivityState *taskState = nullptr, ChatRunLifecycleCoordinator *coordinator = nullptr,
                           InFlightRunStore *inFlightRuns = nullptr, QObject *parent = nullptr);
    ~ChatViewModel() override;

    ChatRuntimeState *runtimeState() const { return m_runtimeState; }
    TaskActivityState *taskState() const { return m_taskState; }
    ChatRunLifecycleCoordinator *chatRunLifecycleCoordinator() const { return m_coordinator; }
    InFlightRunStore *inFlightRuns() const { return m_inFlightRuns; }
    ChatComposerState *composerState() const { return m_composer; }

    // Wiring done by the dashboard at the end of its construction.
    void setInjectedGateway(GatewayClient *client);
    GatewayClient *injectedGateway() const;
    void setGatewayPort(std::shared_ptr<ChatGatewayPort> port) { m_gateway = std::move(port); }
    // Without a runner, turns that would be image review batches go as ordinary turns.
    void setLocalImageReviewBatchRunner(std::shared_ptr<LocalImageReviewBatchRunner> runner)
    {
        m_imageReviewRunner = std::move(runner);
    }
    std::shared_ptr<LocalImageReviewBatchRunner> localImageReviewBatchRunner() const { return m_imageReviewRunner; }
    ChatGatewayPort *gateway() const { return m_gateway.get(); }
    std::shared_ptr<ChatGatewayPort> gatewayPort() const { return m_gateway; }
    // The window's ports, as the parts reach them.
    ChatNavigationPort *navigation() const { return m_navigation; }
    ChatSessionFiles *sessionFiles() const { return m_sessionFiles; }
    ChatNotices *notices() const { return m_notices; }

    // Controller core.
    void handleGatewayConnectionState(const GatewayConnectionState &state);
    void recomputeIsSendingMessage();
    void clearTaskTracking(const QUuid &messageId);
    void scheduleAutomaticBackground(const QUuid &messageId);
    static std::optional<int> autoBackgroundAfterSeconds();
    void retryChatConnection(const QUuid &messageId);
    Q_INVOKABLE void retryChatConnection(const QString &messageId);
    std::optional<ChatMessage> findMessage(const QUuid &messageId) const;
    void updateActiveStreamState(const QUuid &messageId, const QString &visibleDraftText,
                                 const QList<ChatActivityEvent> &activityEvents);

    // What the turn engine reaches through the controller.
    QString selectedAgentId() const;
    void setSelectedAgentId(const QString &agentId);
    CollabRoutingSource *collabViewModel() const;
    void setIsSendingMessage(bool value);
    const QHash<QString, QList<ChatMessage>> &chatMessagesByAgent() const;
    void setChatMessagesByAgent(const QHash<QString, QList<ChatMessage>> &value);
    QList<ChatMessage> chatMessages() const;
    void setChatMessages(const QList<ChatMessage> &messages);
    QHash<QString, QString> appliedSessionModels() const;
    void setAppliedSessionModels(const QHash<QString, QString> &value);
    QHash<QString, ThinkingEffort> appliedSessionThinking() const;
    void setAppliedSessionThinking(const QHash<QString, ThinkingEffort> &value);
    QString activeComposerModel() const;
    ThinkingEffort activeComposerEffort() const;
    void setActiveComposerEffort(ThinkingEffort effort);
    void logChat(const QString &line) const;
    void showErrorMessage(const QString &message) const;
    void showSuccessMessage(const QString &message) const;
    std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages);

    // Message updates the turn engine and run finishing share.
    void updateMessage(const QUuid &messageId, const QString &content, ChatMessage::TaskStatus status,
                       const std::optional<QString> &agentId, const std::optional<QString> &agentEmoji,
                       const QList<ChatActivityEvent> &activityEvents);
    void appendBackgroundNotification(const QString &agentId, const std::optional<QString> &agentEmoji, bool completed,
                                      const QUuid &messageId);
    void moveTaskToBackground(const QUuid &messageId);
    // How a chat is named on the gateway and what a turn gathers around it.
    QString sessionKeyForAgent(const QString &agentId, const QUuid &sessionId) const;
    std::optional<QString> activeProjectId(const QString &agentId) const;
    std::optional<ChatProjectRecord> activeProject(const QString &agentId) const;
    std::optional<ChatSessionEntry> sessionMetadata(const QUuid &sessionId) const;

    // One user turn, from the two new messages to the end of its run.
    QCoro::Task<> sendChatMessage(QString text, QList<QUrl> attachments);
    // Sends "/new" or "/reset" to the core and empties the chat only when that
    // turn completed, so a failed reset never loses the conversation.
    QCoro::Task<bool> sendResetCommand(QString command);
    Q_INVOKABLE void resetChat(const QString &command);
    Q_INVOKABLE void sendChatMessage(const QString &text);
    // False once the run is gone, ended, rebound or stopped (a stop while
    // preparing finishes it here).
    bool canContinueChatRunAfterPreflight(const QUuid &messageId, const QString &sessionKey,
                                          const QString &idempotencyKey);

    // Stops a run: at once while it is preparing, else by asking the gateway to abort it.
    void cancelChat(const QUuid &messageId);
    Q_INVOKABLE void cancelChat(const QString &messageId);
    void finishCancelledChatRun(const QUuid &messageId);
    // Waits for a pending stop of the reply; true when its run is over.
    QCoro::Task<bool> awaitStopIsolation(QUuid messageId);
    // Rewinds the core transcript past a stopped turn. It may wait for the
    // core's files, so it runs on a worker thread.
    using StoppedRunIsolator = std::function<StoppedRunIsolationOutcome(QString sessionKey, QString idempotencyKey)>;
    void setStoppedRunIsolator(StoppedRunIsolator isolator);
    // The reply text the core's transcript holds for a turn, read when its
    // run ends without its final text; it reads a file, so it runs on a worker thread.
    using TranscriptReplyReader = std::function<std::optional<QString>(QString sessionKey, QString idempotencyKey)>;
    void setTranscriptReplyReader(TranscriptReplyReader reader);

    // Empties the selected agent's open chat and detaches it from its core session.
    Q_INVOKABLE void clearChat();

    // Run finishing.
    void finishChatRun(const QUuid &messageId, const ChatRunTerminalOutcome &outcome,
                       const std::optional<QList<ChatActivityEvent>> &activityEvents = std::nullopt);
    static QString terminalChatContent(const std::optional<QString> &draft, const QString &notice);
    void scheduleBackgroundRunHardDeadline(const QUuid &messageId);
    void applyGatewayIdentityBackfill(const QUuid &sessionId, const QString &agentId,
                                      const QList<GatewayHistoryMessageSnapshot> &history);

    // Reconciliation.
    void scheduleChatRunReconciliation(const QUuid &messageId);
    QCoro::Task<> reconcileChatRun(QUuid messageId, ChatRunCancellationToken token);
    QCoro::Task<ChatRunReconciliationResult> reconcileChatRunOutcome(QUuid messageId,
                                                                     ChatRunCancellationToken token = {});
    QCoro::Task<std::optional<ChatRunReconciliationObservation>> fetchChatRunReconciliationObservation(ChatRunState run);
    void applyRecoveredChatDraft(const QUuid &messageId, const std::optional<QString> &bufferedText);
    // Ends a run that will get no final text: the partial reply the core's
    // transcript holds becomes the draft when it is longer than the live one.
    QCoro::Task<> finishInterruptedChatRun(QUuid messageId, ChatRunTerminalOutcome outcome,
                                           ChatRunCancellationToken token);

    // In-flight runs.
    void registerInFlightRun(const ChatRunState &run, const std::optional<QString> &agentEmoji);
    void recoverInFlightRunsOnLaunch();
    void rehydratePersistedRun(const PersistedInFlightRun &record);

    // Run notices, in the app's language.
    static QString notice(const char *englishText);
    // A text of the string tables by its dotted key.
    QString localizedText(const QString &key) const;

    // The run clock: its time, and a wait on it; false when the wait was cancelled.
    QDateTime now() const;
    QCoro::Task<bool> sleep(double seconds, const ChatRunCancellationToken &token);

Q_SIGNALS:
    // The launch recovery has worked through every record.
    void inFlightRecoveryFinished();
    // The transcript rewind after a stop of this reply is done.
    void stopIsolationFinished(const QUuid &messageId);

private:
    ChatRuntimeState *m_runtimeState;
    TaskActivityState *m_taskState;
    ChatRunLifecycleCoordinator *m_coordinator;
    InFlightRunStore *m_inFlightRuns;
    ChatNavigationPort *m_navigation;
    ChatSessionFiles *m_sessionFiles;
    ChatNotices *m_notices;
    ChatComposerState *m_composer;
    QPointer<GatewayClient> m_injectedGateway;
    std::shared_ptr<ChatGatewayPort> m_gateway;
    std::shared_ptr<LocalImageReviewBatchRunner> m_imageReviewRunner;

    // The parts doing the work, owned as children.
    ChatMessageUpdates *m_messages;
    ChatRunFinisher *m_finisher;
    ChatRunReconciler *m_reconciler;
    ChatRunStopper *m_stopper;
    ChatInFlightRecovery *m_recovery;
    ChatTurnEventLoop *m_eventLoop;
    ChatTurnSender *m_sender;
    ChatTurnRunner *m_turns;
    ChatSessionReset *m_reset;
};
