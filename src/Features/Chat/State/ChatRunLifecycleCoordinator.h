#pragma once

#include "Features/Chat/State/ChatRunCancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class ChatRunClock;

// The pending operations of each run, at most one of each kind per reply
// message id. Scheduling a kind replaces (and cancels) the earlier one;
// finishing a run cancels all of them.
class ChatRunLifecycleCoordinator : public QObject
{
    Q_OBJECT

public:
    enum class Kind { automaticBackground, hardDeadline, reconciliation, cancellation };

    using Action = std::function<void()>;
    using AsyncOperation = std::function<QCoro::Task<>(ChatRunCancellationToken)>;

    explicit ChatRunLifecycleCoordinator(QObject *parent = nullptr);
    explicit ChatRunLifecycleCoordinator(ChatRunClock &clock, QObject *parent = nullptr);

    ChatRunClock &clock() const { return *m_clock; }

    // Without a deadline this only withdraws a pending automatic move.
    void scheduleAutomaticBackground(const QUuid &messageId, const std::optional<QDateTime> &deadline, Action action);
    void scheduleHardDeadline(const QUuid &messageId, const QDateTime &deadline, AsyncOperation action);
    void scheduleReconciliation(const QUuid &messageId, AsyncOperation operation);
    void scheduleCancellation(const QUuid &messageId, AsyncOperation operation);
    void cancelHardDeadline(const QUuid &messageId);
    void finish(const QUuid &messageId);
    QCoro::Task<> waitForCancellation(const QUuid &messageId);

    bool isPending(Kind kind, const QUuid &messageId) const;

    // Sleeps on this coordinator's clock; false when `token` was cancelled first.
    QCoro::Task<bool> sleep(double seconds, ChatRunCancellationToken token);
    QCoro::Task<bool> sleepUntil(QDateTime deadline, ChatRunCancellationToken token);

private:
    struct Operation
    {
        QUuid token;
        ChatRunCancellationToken control;
    };

    QHash<QUuid, Operation> &operations(Kind kind);
    void cancelEntry(Kind kind, const QUuid &messageId);
    ChatRunCancellationToken storeEntry(Kind kind, const QUuid &messageId, const QUuid &token);
    void removeOperation(Kind kind, const QUuid &messageId, const QUuid &token);

    static QCoro::Task<> runAfterDeadline(QPointer<ChatRunLifecycleCoordinator> self, Kind kind, QUuid messageId,
                                          QUuid token, QDateTime deadline, AsyncOperation action,
                                          ChatRunCancellationToken control);
    static QCoro::Task<> runAtOnce(QPointer<ChatRunLifecycleCoordinator> self, Kind kind, QUuid messageId,
                                   QUuid token, AsyncOperation operation, ChatRunCancellationToken control);

    ChatRunClock *m_clock;
    QHash<QUuid, Operation> m_automaticBackgroundOperations;
    QHash<QUuid, Operation> m_hardDeadlineOperations;
    QHash<QUuid, Operation> m_reconciliationOperations;
    QHash<QUuid, Operation> m_cancellationOperations;
};
