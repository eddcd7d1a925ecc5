/*
 * Keeps the chat runs in one hash and answers questions about them by scanning it. Changes go
 * through ChatRunState::applying(), which yields a new state that replaces the stored one,
 * followed by a single change signal. When an event takes a run from a non-terminal to a terminal
 * phase, the session callback follows after the signal, so it finds the registry up to date. The
 * session and task queries share activeRuns(), which leaves out terminal runs.
 */
#include "Features/Chat/State/TaskActivityState.h"

#include <algorithm>

namespace {

// Stricter than merely not having ended: runs in recoveryUnavailable or connectionLost do not
// count. hasLiveRun() uses this test, while activeRuns() asks isTerminal().
bool isLive(const ChatRunState &run)
{
    switch (run.phase.kind) {
    case ChatRunPhase::Case::preparing:
    case ChatRunPhase::Case::sending:
    case ChatRunPhase::Case::connecting:
    case ChatRunPhase::Case::waitingForResponse:
    case ChatRunPhase::Case::streaming:
    case ChatRunPhase::Case::reconnecting:
    case ChatRunPhase::Case::reconciling:
        return true;
    case ChatRunPhase::Case::recoveryUnavailable:
    case ChatRunPhase::Case::connectionLost:
    case ChatRunPhase::Case::completed:
    case ChatRunPhase::Case::failed:
    case ChatRunPhase::Case::cancelled:
        break;
    }
    return false;
}

} // namespace

TaskActivityState::TaskActivityState(QObject *parent)
    : QObject(parent)
{
}

void TaskActivityState::setIsSendingMessage(bool value)
{
    if (m_isSendingMessage == value)
        return;
    m_isSendingMessage = value;
    Q_EMIT isSendingMessageChanged();
}

std::optional<ChatRunState> TaskActivityState::run(const QUuid &messageId) const
{
    // The caller gets a copy, which does not follow later events.
    const auto it = m_runs.constFind(messageId);
    if (it == m_runs.cend())
        return std::nullopt;
    return *it;
}

bool TaskActivityState::hasLiveRun() const
{
    return std::any_of(m_runs.cbegin(), m_runs.cend(), isLive);
}

QList<ChatRunState> TaskActivityState::activeRuns(std::optional<ChatRunPlacement> placement) const
{
    // An empty placement accepts both foreground and background runs. The order is that of the
    // hash, so callers must not rely on it.
    QList<ChatRunState> runs;
    for (const ChatRunState &run : m_runs) {
        if (!run.phase.isTerminal() && (!placement || run.placement == *placement))
            runs.append(run);
    }
    return runs;
}

QSet<QUuid> TaskActivityState::inflightSessionIds() const
{
    // Two active runs in one session give a single id here.
    QSet<QUuid> ids;
    for (const ChatRunState &run : activeRuns())
        ids.insert(run.identity.sessionId);
    return ids;
}

QSet<QUuid> TaskActivityState::foregroundTaskIds() const
{
    QSet<QUuid> ids;
    for (const ChatRunState &run : activeRuns(ChatRunPlacement::foreground))
        ids.insert(run.identity.messageId);
    return ids;
}

QSet<QUuid> TaskActivityState::backgroundTaskIds() const
{
    QSet<QUuid> ids;
    for (const ChatRunState &run : activeRuns(ChatRunPlacement::background))
        ids.insert(run.identity.messageId);
    return ids;
}

std::optional<QUuid> TaskActivityState::foregroundTaskId(const QUuid &sessionId) const
{
    // Returns the first match; if a session had several foreground runs, hash order would decide
    // which one is named.
    for (const ChatRunState &run : activeRuns(ChatRunPlacement::foreground)) {
        if (run.identity.sessionId == sessionId)
            return run.identity.messageId;
    }
    return std::nullopt;
}

bool TaskActivityState::hasForegroundTask(const QUuid &sessionId) const
{
    return foregroundTaskId(sessionId).has_value();
}

QSet<QUuid> TaskActivityState::runIds(const QUuid &sessionId) const
{
    QSet<QUuid> ids;
    for (const ChatRunState &run : activeRuns()) {
        if (run.identity.sessionId == sessionId)
            ids.insert(run.identity.messageId);
    }
    return ids;
}

std::optional<ChatRunState> TaskActivityState::cancellingRun(const QUuid &sessionId) const
{
    // A run that has ended is no longer found, even if its cancellation had been requested.
    for (const ChatRunState &run : activeRuns()) {
        if (run.identity.sessionId == sessionId && run.cancellationRequested)
            return run;
    }
    return std::nullopt;
}

void TaskActivityState::registerRun(const ChatRunState &run)
{
    // Callers register only fresh reply ids; never replace a run.
    if (m_runs.contains(run.identity.messageId))
        return;
    m_runs.insert(run.identity.messageId, run);
    Q_EMIT runsByMessageIdChanged();
}

void TaskActivityState::bindGatewayRun(const QUuid &messageId, const QString &runId)
{
    // The gateway's run id arrives as an ordinary event, so an unknown message id is ignored and
    // an unchanged state stays silent.
    applyRunEvent(messageId, ChatRunEvent::sendAcknowledged(runId));
}

void TaskActivityState::applyRunEvent(const QUuid &messageId, const ChatRunEvent &event)
{
    const auto it = m_runs.constFind(messageId);
    if (it == m_runs.cend())
        return;
    // Must be a copy: the insert below overwrites the stored entry, and the old phase is still
    // needed afterwards to detect the step into a terminal one.
    const ChatRunState current = *it;
    const ChatRunState next = current.applying(event);
    if (next == current)
        return;
    m_runs.insert(messageId, next);
    Q_EMIT runsByMessageIdChanged();
    // Comparing both phases keeps the callback to one call per ending; a later event on an ended
    // run may change it without calling again.
    if (next.phase.isTerminal() && !current.phase.isTerminal())
        notifyTerminal(next.identity.sessionId);
}

void TaskActivityState::applyRunEventToActiveRuns(const ChatRunEvent &event)
{
    // Changes gather in a copy while m_runs is being iterated, then replace it in one step. If
    // three runs are active and two of them end, listeners get one signal and the callback runs
    // twice.
    QHash<QUuid, ChatRunState> updated = m_runs;
    // A list rather than a set, so a session with two ending runs is reported twice.
    QList<QUuid> endedSessions;
    bool changed = false;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        if (it->phase.isTerminal())
            continue;
        const ChatRunState next = it->applying(event);
        if (next == *it)
            continue;
        updated.insert(it.key(), next);
        changed = true;
        if (next.phase.isTerminal())
            endedSessions.append(next.identity.sessionId);
    }
    if (!changed)
        return;
    m_runs = updated;
    Q_EMIT runsByMessageIdChanged();
    // Runs over a local list after everything is stored, so a callback may itself change the
    // registry.
    for (const QUuid &sessionId : endedSessions)
        notifyTerminal(sessionId);
}

bool TaskActivityState::requestRunReconciliationRetry(const QUuid &messageId)
{
    const auto it = m_runs.constFind(messageId);
    // Only a run parked in recoveryUnavailable accepts this retry; otherwise the result is false
    // and nothing changes. Lost connections are handled by requestTransportRecoveryRetry().
    if (it == m_runs.cend() || it->phase.kind != ChatRunPhase::Case::recoveryUnavailable)
        return false;
    m_runs.insert(messageId, it->applying(ChatRunEvent::of(ChatRunEvent::Case::retryRequested)));
    Q_EMIT runsByMessageIdChanged();
    return true;
}

int TaskActivityState::requestTransportRecoveryRetry()
{
    QHash<QUuid, ChatRunState> updated = m_runs;
    // Counts the runs that were sent the retry event. Two runs in connectionLost and one streaming
    // give 2 and one signal; with none lost, the result is 0 and no signal goes out.
    int count = 0;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        if (it->phase.kind != ChatRunPhase::Case::connectionLost)
            continue;
        updated.insert(it.key(), it->applying(ChatRunEvent::of(ChatRunEvent::Case::retryRequested)));
        ++count;
    }
    if (count > 0) {
        m_runs = updated;
        Q_EMIT runsByMessageIdChanged();
    }
    return count;
}

void TaskActivityState::removeRun(const QUuid &messageId)
{
    // An unknown id emits nothing.
    if (m_runs.remove(messageId))
        Q_EMIT runsByMessageIdChanged();
}

void TaskActivityState::notifyTerminal(const QUuid &sessionId) const
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onRunReachedTerminal)
        onRunReachedTerminal(sessionId);
}
