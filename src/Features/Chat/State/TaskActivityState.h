#pragma once

#include "Features/Chat/Models/ChatRunState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The registry of chat runs, one per assistant reply, keyed by the reply's
// message id. Every change is one ChatRunEvent applied to a run.
class TaskActivityState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
    Q_PROPERTY(bool isSendingMessage READ isSendingMessage WRITE setIsSendingMessage NOTIFY isSendingMessageChanged)

public:
    explicit TaskActivityState(QObject *parent = nullptr);

    bool isSendingMessage() const { return m_isSendingMessage; }
    void setIsSendingMessage(bool value);

    const QHash<QUuid, ChatRunState> &runsByMessageId() const { return m_runs; }

    // Called with the run's chat session id when a run first becomes terminal.
    std::function<void(const QUuid &sessionId)> onRunReachedTerminal;

    std::optional<ChatRunState> run(const QUuid &messageId) const;
    QSet<QUuid> inflightSessionIds() const;
    QSet<QUuid> foregroundTaskIds() const;
    QSet<QUuid> backgroundTaskIds() const;
    std::optional<QUuid> foregroundTaskId(const QUuid &sessionId) const;
    bool hasForegroundTask(const QUuid &sessionId) const;
    QSet<QUuid> runIds(const QUuid &sessionId) const;
    std::optional<ChatRunState> cancellingRun(const QUuid &sessionId) const;
    // Whether a run is preparing, sending or receiving its reply (up to
    // reconciling); one given up on is not.
    bool hasLiveRun() const;

    void registerRun(const ChatRunState &run);
    void bindGatewayRun(const QUuid &messageId, const QString &runId);
    void applyRunEvent(const QUuid &messageId, const ChatRunEvent &event);
    void applyRunEventToActiveRuns(const ChatRunEvent &event);
    bool requestRunReconciliationRetry(const QUuid &messageId);
    int requestTransportRecoveryRetry();
    // Forgets a run (terminal or not); no terminal callback.
    void removeRun(const QUuid &messageId);

Q_SIGNALS:
    void isSendingMessageChanged();
    void runsByMessageIdChanged();

private:
    QList<ChatRunState> activeRuns(std::optional<ChatRunPlacement> placement = std::nullopt) const;
    void notifyTerminal(const QUuid &sessionId) const;

    bool m_isSendingMessage = false;
    QHash<QUuid, ChatRunState> m_runs;
};
