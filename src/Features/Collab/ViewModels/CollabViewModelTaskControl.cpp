// The user's and the commander's actions on single sub-tasks, and bringing
// the collaboration on after them.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/Services/TaskFolder.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Applies an action to one sub-task and then lets the collaboration go on. Skipping and
// force-completing only set the outcome; retrying, modifying and reassigning go through
// restartWith, which refuses a running sub-task, archives its progress and resets what depends on
// it. Both ways end in resumeExecutionIfNeeded, which wakes or starts the scheduler, or moves on
// to the summary. Code that goes on after an await first checks that the view model still exists.
const QString attemptMarker = u"--- Attempt #"_s;

// The same sub-task to run afresh: pending, without result or time.
CollabSubTask resetCopy(const CollabSubTask &task)
{
    CollabSubTask copy = task;
    copy.needsRecruit = false;
    copy.status = {};
    copy.result.reset();
    copy.elapsedTime.reset();
    return copy;
}

// Every other kind counts as finished, so a skipped sub-task does not hold up the summary.
bool isOpenStatus(const CollabSubTask &task)
{
    return task.status.kind == CollabTaskStatus::Kind::pending || task.status.kind == CollabTaskStatus::Kind::inProgress;
}

// The progress history is left in place, and a file that is already absent is no error.
void removeAttemptFiles(const QString &folder)
{
    QFile::remove(QDir(folder).filePath(TaskFolder::progressName));
    QFile::remove(QDir(folder).filePath(TaskFolder::outputName));
}

} // namespace

// Unlike a restart, this also applies to a sub-task in progress.
QCoro::Task<> CollabViewModel::skipTask(qint64 taskId)
{
    if (!m_session || !m_session->subtask(taskId))
        co_return;
    updateSession([taskId](CollabSession &session) { session.subtask(taskId)->status = {CollabTaskStatus::Kind::skipped, {}}; });
    co_await resumeExecutionIfNeeded();
}

QCoro::Task<> CollabViewModel::forceCompleteTask(qint64 taskId)
{
    if (!m_session || !m_session->subtask(taskId))
        co_return;
    const std::optional<QString> folder = taskDirPath(taskId);
    const std::optional<QString> summary = folder ? ClosingPrompts::readSummaryFile(*folder) : std::nullopt;
    updateSession([taskId, &summary](CollabSession &session) {
        CollabSubTask &task = *session.subtask(taskId);
        task.status = {CollabTaskStatus::Kind::completed, {}};
        // A result already there wins over the summary file. Without a folder or a summary the
        // sub-task is completed with no result.
        if (!task.result)
            task.result = summary;
    });
    co_await resumeExecutionIfNeeded();
}

// Prompt, agent and needsRecruit stay as they were, whereas modifyTask and reassignTask also clear
// needsRecruit through resetCopy.
QCoro::Task<> CollabViewModel::retryTask(qint64 taskId)
{
    return restartWith(taskId, [](CollabSubTask &task) {
        task.status = {};
        task.result.reset();
        task.elapsedTime.reset();
    });
}

QCoro::Task<> CollabViewModel::modifyTask(qint64 taskId, QString newPrompt)
{
    // The prompt is captured by value, so the change owns its text however long the returned task
    // lives.
    return restartWith(taskId, [newPrompt](CollabSubTask &task) {
        task = resetCopy(task);
        task.prompt = newPrompt;
    });
}

QCoro::Task<> CollabViewModel::reassignTask(qint64 taskId, QString agentId)
{
    // Checked before recruiting, so that no agent is fetched for a sub-task that cannot be
    // restarted anyway.
    if (!canRestart(taskId))
        co_return;
    const auto installed = installedAgentIds();
    if (!installed.contains(agentId)) {
        postCommanderMessage(I18n::format(u"collab.reassign.recruiting"_s, std::nullopt, {agentId}));
        QPointer<CollabViewModel> self(this);
        const bool recruited = co_await recruitMarketplaceAgent(agentId, std::nullopt);
        if (!self)
            co_return;
        if (!recruited) {
            postCommanderMessage(I18n::format(u"collab.reassign.recruitFailed"_s, std::nullopt,
                                              {agentId, QString::number(taskId)}));
            co_return;
        }
        if (m_operations.loadAvailableAgents)
            m_operations.loadAvailableAgents();
        postCommanderMessage(I18n::format(u"collab.reassign.recruited"_s, std::nullopt, {agentId}));
        // The sub-task may have started or gone while the agent was recruited.
        if (!canRestart(taskId))
            co_return;
    }
    // Read only after the last canRestart, which guarantees that both the session and the sub-task
    // exist.
    const QString title = m_session->subtask(taskId)->title;
    // A named value: a temporary in the awaited call would be destroyed twice.
    std::function<void(CollabSubTask &)> reassign = [agentId, this, taskId, title](CollabSubTask &task) {
        task = resetCopy(task);
        task.agentId = agentId;
        // Posted from inside the change, so the message appears only if restartWith accepts the
        // sub-task. The change runs before restartWith first suspends, which keeps the captured
        // this valid.
        postCommanderMessage(
            I18n::format(u"collab.reassign.done"_s, std::nullopt, {QString::number(taskId), title, agentId}));
    };
    co_await restartWith(taskId, std::move(reassign));
}

// False without a session or for an unknown id; a pending, completed or skipped sub-task may be
// restarted.
bool CollabViewModel::canRestart(qint64 taskId) const
{
    const CollabSubTask *task = m_session ? m_session->subtask(taskId) : nullptr;
    return task && task->status.kind != CollabTaskStatus::Kind::inProgress;
}

QCoro::Task<> CollabViewModel::restartWith(qint64 taskId, std::function<void(CollabSubTask &task)> change)
{
    // A second turn in the same folder would archive the live progress, and
    // its late result would overwrite the user's choice.
    if (!canRestart(taskId))
        co_return;
    // The change and the downstream resets are made on a copy, so setSession publishes them
    // together. The old attempt's files must be gone before execution resumes, or the new attempt
    // would start among them.
    CollabSession copy = *m_session;
    change(*copy.subtask(taskId));
    archiveAndCleanTaskProgress(taskId);
    resetDownstreamTasks(taskId, copy);
    setSession(copy);
    co_await resumeExecutionIfNeeded();
}

void CollabViewModel::removeTaskProgress(qint64 taskId)
{
    if (m_taskProgress.remove(taskId))
        Q_EMIT taskProgressChanged();
}

void CollabViewModel::archiveAndCleanTaskProgress(qint64 taskId)
{
    removeTaskProgress(taskId);
    const std::optional<QString> folder = taskDirPath(taskId);
    if (!folder)
        return;
    QFile progress(QDir(*folder).filePath(TaskFolder::progressName));
    const QString text = progress.open(QIODevice::ReadOnly) ? QString::fromUtf8(progress.readAll()) : QString();
    progress.close();
    // A progress file that is missing, unreadable or blank adds no attempt to the history.
    if (!text.trimmed().isEmpty()) {
        QFile history(QDir(*folder).filePath(TaskFolder::progressHistoryName));
        const bool exists = history.exists();
        const QString earlier = exists && history.open(QIODevice::ReadOnly) ? QString::fromUtf8(history.readAll()) : QString();
        history.close();
        // The number comes from the headers already in the history: two of them make this attempt
        // #3, and a new history starts at #1. The literal must keep beginning its header with
        // attemptMarker, or the count would no longer find it.
        const QString header = u"\n\n--- Attempt #"_s + QString::number(earlier.count(attemptMarker) + 1) + u" @ "_s
                               + now().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" ---\n\n"_s;
        const QByteArray attempt = (header + text).toUtf8();
        // Only the first attempt creates the file; later ones are appended, which leaves the
        // earlier text untouched.
        if (!exists)
            (void)AtomicJsonFile::writeBytes(history.fileName(), attempt);
        else if (history.open(QIODevice::WriteOnly | QIODevice::Append))
            history.write(attempt);
    }
    removeAttemptFiles(*folder);
}

// Walks the dependency chain depth first: if 3 depends on 2 and 2 on 1, restarting 1 resets 2 and,
// through it, 3. Progress here is deleted without being archived. The recursion loops over the
// same list, so sub-tasks may be changed in place but not added or removed.
void CollabViewModel::resetDownstreamTasks(qint64 taskId, CollabSession &session)
{
    for (CollabSubTask &task : session.subtasks) {
        // Each sub-task turns pending before the recursion goes on from it, so one reached by two
        // paths is reset once and a dependency cycle comes to an end.
        if (!task.dependsOn.contains(taskId) || task.status.kind == CollabTaskStatus::Kind::pending)
            continue;
        task = resetCopy(task);
        removeTaskProgress(task.id);
        if (const std::optional<QString> folder = taskDirPath(task.id))
            removeAttemptFiles(*folder);
        resetDownstreamTasks(task.id, session);
    }
}

// With sub-tasks pending, a running scheduler is only woken; otherwise one is started here and
// followed by the summary once all are finished. With none pending, the summary starts directly,
// unless a sub-task is in progress or the scheduler still runs.
QCoro::Task<> CollabViewModel::resumeExecutionIfNeeded()
{
    if (!m_session)
        co_return;
    // Both tests read m_session without a check, so they may be called only while a session is
    // set. An empty list has nothing pending and counts as finished.
    const auto hasPending = [this] {
        return std::ranges::any_of(m_session->subtasks, [](const CollabSubTask &task) {
            return task.status.kind == CollabTaskStatus::Kind::pending;
        });
    };
    const auto allFinished = [this] { return std::ranges::none_of(m_session->subtasks, isOpenStatus); };
    // Taken before the awaits: if the generation has moved on by the time one returns, this
    // coroutine leaves without touching the phase or the running flag, which then belong to newer
    // work.
    const quint64 generation = m_generation;
    QPointer<CollabViewModel> self(this);
    if (hasPending()) {
        if (isSchedulerRunning()) {
            m_schedulerWake = true;
            co_return;
        }
        setIsRunning(true);
        co_await executeSubtasks();
        if (!self || !isCurrent(generation))
            co_return;
        // The session is tested again because it may have been cleared during the await.
        if (m_session && allFinished()) {
            setPhase(CollabPhase::Summarizing);
            co_await finalizeSummaryAndDeliver();
            if (!self || !isCurrent(generation))
                co_return;
        }
        setIsRunning(false);
        co_return;
    }
    if (allFinished() && !isSchedulerRunning()) {
        setPhase(CollabPhase::Summarizing);
        co_await finalizeSummaryAndDeliver();
    }
}
