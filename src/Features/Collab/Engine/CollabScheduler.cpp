/*
 * Runs the sub-tasks of the engine's current session in waves and applies the control actions on
 * single sub-tasks. run() picks what is ready, starts one agent turn for each sub-task of the wave
 * through runAndApplySubtask, writes the results back into the session and looks again. The
 * actions change the session first and then go through resumeIfNeeded, which wakes a running loop,
 * starts a new one or closes the collaboration. The session belongs to the engine and can change
 * during an await, so results are tied to the generation they were started in.
 */
#include "Features/Collab/Engine/CollabScheduler.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/Engine/CollabMonitor.h"
#include "Features/Collab/Models/CommanderActionResponse.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/Services/CollabLog.h"
#include "Features/Collab/Services/ProgressMonitor.h"
#include "Features/Collab/Services/SubtaskProtocol.h"
#include "Features/Collab/Services/TaskContextFiles.h"
#include "Features/Collab/Services/TaskFolder.h"
#include "Features/Collab/Services/TeamAssembly.h"
#include "Features/Collab/Services/WavePlanner.h"
#include "Features/Collab/Engine/CollabDeliverables.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/TextFile.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// archiveAndCleanTaskProgress counts this text to number the next attempt, so it must match the
// start of the header written there.
const QString attemptMarker = u"--- Attempt #"_s;

// The same sub-task to run afresh: pending, without result or time.
CollabSubTask resetCopy(const CollabSubTask &task)
{
    // Copying first carries the id, prompt, agent and dependencies over; just the fields set below
    // are reset.
    CollabSubTask copy = task;
    copy.needsRecruit = false;
    copy.status = {};
    copy.result.reset();
    copy.elapsedTime.reset();
    return copy;
}

// Completed, failed and skipped sub-tasks count as ended, so a collaboration with failures in it
// can still be closed.
bool isOpenStatus(const CollabSubTask &task)
{
    return task.status.kind == CollabTaskStatus::Kind::pending || task.status.kind == CollabTaskStatus::Kind::inProgress;
}

// Clears what the last attempt left, so that the next turn is not judged by it. The artifacts and
// the progress history stay, and a file that is absent is no problem, as QFile::remove then just
// returns false.
void removeAttemptFiles(const QString &folder)
{
    QFile::remove(QDir(folder).filePath(TaskFolder::progressName));
    QFile::remove(QDir(folder).filePath(TaskFolder::outputName));
}

} // namespace

CollabScheduler::CollabScheduler(CollabViewModel &engine)
    : QObject(&engine)
    , m_engine(engine)
{
}

bool CollabScheduler::isRunning() const
{
    // An empty optional compares unequal to any number, so no loop means false. A loop left from
    // an earlier generation does not count either.
    return m_runningGeneration == m_engine.generation();
}

QCoro::Task<> CollabScheduler::assembleTeam()
{
    // A copy, because the engine's session can change while the recruits are awaited.
    const CollabSession snapshot = *m_engine.session();
    m_engine.setRecruitEntries(TeamAssembly::initialEntries(snapshot.subtasks));
    const QStringList recruits = TeamAssembly::recruitmentList(snapshot.subtasks);
    if (recruits.isEmpty())
        co_return;
    collabConsole().info(u"Auto-recruiting %1 marketplace agents: %2"_s.arg(recruits.size()).arg(recruits.join(u", "_s)));
    m_engine.postCommanderMessage(I18n::formatCount(u"collab.recruit.starting"_s, std::nullopt, recruits.size()));

    const QString taskContext = snapshot.taskDescription + u"\n\n"_s + snapshot.taskContext;
    // The scheduler is a QObject child of the engine and is destroyed with it, so a null pointer
    // after an await means that m_engine may not be touched either.
    QPointer<CollabScheduler> self(this);
    for (const QString &agentId : recruits) {
        const bool listed = std::ranges::any_of(m_engine.recruitEntries(), [&agentId](const RecruitEntry &entry) {
            return entry.id == agentId;
        });
        if (!listed)
            continue;
        m_engine.setRecruitStatus(agentId, RecruitEntry::Status::recruiting);
        const bool recruited = co_await m_engine.recruitMarketplaceAgent(agentId, taskContext);
        if (!self)
            co_return;
        if (recruited) {
            collabConsole().info(u"Successfully recruited: %1"_s.arg(agentId));
            m_engine.setRecruitStatus(agentId, RecruitEntry::Status::recruited);
            continue;
        }
        collabConsole().warning(u"Failed to recruit: %1, will fallback to main"_s.arg(agentId));
        m_engine.setRecruitStatus(agentId, RecruitEntry::Status::failed);
        // The agentId stays as planned; executeOneSubtask picks the actual target of the turn
        // against the agents installed at that time.
        m_engine.updateSession([&agentId](CollabSession &session) {
            for (CollabSubTask &task : session.subtasks) {
                if (task.agentId == agentId)
                    task.needsRecruit = false;
            }
        });
    }
    // Comes after the loop, so one reload covers all the recruits.
    m_engine.reloadAgents();
    m_engine.postCommanderMessage(TeamAssembly::teamReadyMessage(m_engine.recruitEntries()));
}

void CollabScheduler::prepareFolder(const CollabSession &session)
{
    // Checked before anything is created on disk, since the id becomes a folder name.
    if (!CollabViewModel::isUsableFolderName(session.id))
        return;
    const QString folder = CollabViewModel::collabDirPath(session.id);
    // mkpath also succeeds on a folder that exists, so resumeInterrupted can call this again;
    // "context.md" and "plan.json" are then written anew from the given session.
    QDir().mkpath(folder);
    (void)AtomicJsonFile::writeBytes(QDir(folder).filePath(u"context.md"_s),
                                     TaskContextFiles::contextMarkdown(session, m_engine.clarifyHistory()).toUtf8());
    (void)AtomicJsonFile::writeBytes(QDir(folder).filePath(u"plan.json"_s), TaskContextFiles::planJson(session));
    for (const CollabSubTask &task : session.subtasks) {
        if (const std::optional<QString> taskFolder = CollabViewModel::taskFolderPath(session.id, task))
            QDir().mkpath(QDir(*taskFolder).filePath(TaskFolder::artifactsName));
    }
}

QCoro::Task<> CollabScheduler::run()
{
    if (!m_engine.session())
        co_return;
    const QString collabId = m_engine.session()->id;
    // Fixed for the whole loop: once the engine's generation differs from it, the loop ends and
    // late results are dropped.
    const quint64 generation = m_engine.generation();
    QPointer<CollabScheduler> self(this);
    QPointer<ProgressMonitor> monitor = m_engine.monitor()->watch(collabId);
    // Set before the first await, so an action that arrives during a pause or a wave finds the
    // loop running and does not start a second one.
    m_runningGeneration = generation;

    while (!m_engine.isCancelled() && m_engine.isCurrent(generation) && m_engine.session()) {
        // Cleared before the session is read, so a wake found after the idle pause stands for a
        // change this pass has not seen. A wake during a wave may be lost here, because the
        // session is read afresh below anyway.
        m_wake = false;
        CollabSession copy = *m_engine.session();
        const QList<qsizetype> ready = WavePlanner::readyPositions(copy.subtasks);
        if (ready.isEmpty()) {
            // With nothing ready, the loop waits one idle pause and then ends, unless an action
            // has set m_wake meanwhile.
            co_await QCoro::sleepFor(m_engine.timings().idlePause);
            if (!self)
                co_return;
            // An action made something pending during the pause.
            if (m_wake)
                continue;
            break;
        }
        std::vector<QCoro::Task<>> turns;
        QList<CollabSubTask> wave;
        for (const qsizetype position : WavePlanner::nextWave(copy.subtasks, ready, m_engine.config().maxConcurrency)) {
            // Marked before the copy goes into the wave and before setSession stores it, so
            // canRestart refuses these sub-tasks from the moment their turns start.
            copy.subtasks[position].status = CollabTaskStatus{CollabTaskStatus::Kind::inProgress, {}};
            wave.append(copy.subtasks.at(position));
        }
        m_engine.setSession(copy);
        // Every turn starts before the first is awaited, so the wave runs at
        // once and each result is applied as its turn ends.
        for (const CollabSubTask &task : std::as_const(wave))
            turns.push_back(runAndApplySubtask(task, generation));
        // The loop goes on when the slowest turn has ended: with turns of 10, 60 and 20 seconds
        // the next wave is planned after 60, though the other two results are applied earlier.
        for (QCoro::Task<> &turn : turns)
            co_await std::move(turn);
        if (!self)
            co_return;
        co_await QCoro::sleepFor(m_engine.timings().wavePause);
        if (!self)
            co_return;
    }
    // A newer loop may have put its own generation here. If this loop served 4 and the field now
    // holds 5, it must stay, or isRunning() would deny the newer loop.
    if (m_runningGeneration == generation)
        m_runningGeneration.reset();
    // Deleting through a QPointer that has become null does nothing, so a monitor that went away
    // earlier is fine.
    delete monitor;
}

// Takes the sub-task by value, because the coroutine goes on across awaits and must not depend on
// the caller's list.
QCoro::Task<> CollabScheduler::runAndApplySubtask(CollabSubTask task, quint64 generation)
{
    QPointer<CollabScheduler> self(this);
    const SubtaskResult result = co_await executeOneSubtask(std::move(task));
    // A result from an older generation is dropped, since the session it belonged to is no longer
    // the current one.
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    applySubtaskResult(result);
}

void CollabScheduler::applySubtaskResult(const SubtaskResult &result)
{
    // The sub-task may have gone while its turn ran, and the callback below uses the pointer
    // without a check of its own.
    if (!m_engine.session() || !m_engine.session()->subtask(result.taskId))
        return;
    m_engine.updateSession([this, &result](CollabSession &session) {
        CollabSubTask *task = session.subtask(result.taskId);
        switch (result.status) {
        case SubtaskResult::Status::completed:
            task->status = CollabTaskStatus{CollabTaskStatus::Kind::completed, {}};
            task->result = result.output;
            break;
        // The session has no status of its own for an incomplete turn: it is stored as failed, but
        // unlike a failed one it keeps its output as the result.
        case SubtaskResult::Status::incomplete:
            task->status = CollabTaskStatus::failed(result.statusMessage());
            task->result = result.output;
            break;
        case SubtaskResult::Status::failed:
            task->status = CollabTaskStatus::failed(result.statusMessage());
            break;
        }
        m_engine.postCommanderMessage(WavePlanner::resultMessage(*task, result));
        task->elapsedTime = result.elapsed;
    });
}

// Prepares folder and prompt, awaits the agent turn and judges it by comparing the artifacts
// before and after and by the files in the folder. It changes the live progress but not the
// session; runAndApplySubtask applies the returned result.
QCoro::Task<SubtaskResult> CollabScheduler::executeOneSubtask(CollabSubTask task)
{
    const QDateTime start = m_engine.now();
    SubtaskResult result;
    result.taskId = task.id;
    const std::optional<QString> folder = m_engine.session() ? CollabViewModel::taskFolderPath(m_engine.session()->id, task) : std::nullopt;
    if (!folder)
        co_return result;
    const CollabSession session = *m_engine.session();
    QDir().mkpath(QDir(*folder).filePath(TaskFolder::artifactsName));

    QString prompt = SubtaskProtocol::completionPrompt(task.prompt, *folder);
    // Earlier attempts, archived here by archiveAndCleanTaskProgress. On a first attempt there is
    // no such file and the resume block is built from an empty text.
    const std::optional<QString> history = TextFile::read(QDir(*folder).filePath(TaskFolder::progressHistoryName));
    prompt += SubtaskProtocol::resumeBlock(history.value_or(QString()), m_engine.config().progressHistoryLimit, *folder);
    const SubtaskProtocol::TurnTarget target = SubtaskProtocol::turnTarget(session, task, m_engine.installedAgentIds());
    // playsRole must come with a role, as it is dereferenced here. A role "tester" puts "[Role:
    // tester] " in front of the whole prompt.
    if (target.playsRole)
        prompt = u"[Role: "_s + *task.role + u"] "_s + prompt;

    // Replaces the live entry of an earlier attempt, so the start time is this turn's. The
    // callback returns whether it changed the map.
    m_engine.changeTaskProgress([&task, start](QHash<qint64, TaskProgressInfo> &progress) {
        TaskProgressInfo live;
        live.startTime = start;
        progress.insert(task.id, live);
        return true;
    });

    // Taken before the turn, because artifacts of earlier attempts stay in the folder and must not
    // pass for products of this one.
    const TaskFolder::ArtifactSnapshot before = TaskFolder::artifactSnapshot(*folder);
    QPointer<CollabScheduler> self(this);
    const std::optional<QString> output = co_await m_engine.runAgentCommand(target.agentId, target.sessionId, prompt, *folder,
                                                                   session.id);
    if (!self)
        co_return result;
    // The entry may have been removed while the turn ran, so it is looked up again and not created
    // anew.
    m_engine.changeTaskProgress([&task](QHash<qint64, TaskProgressInfo> &progress) {
        const auto entry = progress.find(task.id);
        if (entry == progress.end())
            return false;
        entry->isProcessAlive = false;
        return true;
    });
    // Milliseconds to seconds: 90500 becomes 90.5. Measured before the stray files are handled, so
    // that work is not counted.
    result.elapsed = double(start.msecsTo(m_engine.now())) / 1000.0;

    // Done before the second snapshot and the evaluation, so both see the folder as the rescue
    // left it.
    for (const TaskFolder::RescueFailure &failure : TaskFolder::rescueStrayFiles(*folder)) {
        collabPhaseLog().warning(u"rescue_stray_file"_s, {{u"task"_s, QString::number(task.id)},
                                                          {u"name"_s, failure.name},
                                                          {u"error"_s, failure.reason}});
        result.strayFilesLeft.append(failure.name + u" ("_s + failure.reason + u')');
    }
    const bool productsChanged = TaskFolder::hasNewOrChangedEntries(before, TaskFolder::artifactSnapshot(*folder));
    SubtaskProtocol::Verdict verdict =
        SubtaskProtocol::evaluate(*folder, ChatSessionKeys::filterAgentOutput(output), productsChanged);
    result.status = verdict.status;
    result.output = std::move(verdict.output);
    result.artifactFiles = std::move(verdict.artifactFiles);
    result.hasOutputMd = verdict.hasOutputMd;
    co_return result;
}

QCoro::Task<> CollabScheduler::skipTask(qint64 taskId)
{
    if (!m_engine.session() || !m_engine.session()->subtask(taskId))
        co_return;
    m_engine.updateSession([taskId](CollabSession &session) { session.subtask(taskId)->status = {CollabTaskStatus::Kind::skipped, {}}; });
    // The skipped sub-task may have been the last open one, in which case this call closes the
    // collaboration.
    co_await resumeIfNeeded();
}

QCoro::Task<> CollabScheduler::forceCompleteTask(qint64 taskId)
{
    if (!m_engine.session() || !m_engine.session()->subtask(taskId))
        co_return;
    const std::optional<QString> folder = m_engine.taskDirPath(taskId);
    const std::optional<QString> summary = folder ? ClosingPrompts::readSummaryFile(*folder) : std::nullopt;
    m_engine.updateSession([taskId, &summary](CollabSession &session) {
        CollabSubTask &task = *session.subtask(taskId);
        task.status = {CollabTaskStatus::Kind::completed, {}};
        // A result that is already there wins over the summary file; without a folder or a summary
        // the result stays empty.
        if (!task.result)
            task.result = summary;
    });
    co_await resumeIfNeeded();
}

// Not a coroutine itself: it hands on the task of restartWith, whose by-value std::function keeps
// the callback alive across its awaits.
QCoro::Task<> CollabScheduler::retryTask(qint64 taskId)
{
    return restartWith(taskId, [](CollabSubTask &task) {
        task.status = {};
        task.result.reset();
        task.elapsedTime.reset();
    });
}

QCoro::Task<> CollabScheduler::modifyTask(qint64 taskId, QString newPrompt)
{
    return restartWith(taskId, [newPrompt](CollabSubTask &task) {
        // The reset copies the old prompt along, so the new one has to be set after it.
        task = resetCopy(task);
        task.prompt = newPrompt;
    });
}

QCoro::Task<> CollabScheduler::reassignTask(qint64 taskId, QString agentId)
{
    // Checked before recruiting, so no agent is fetched for a sub-task that is gone or running.
    if (!canRestart(taskId))
        co_return;
    const auto installed = m_engine.installedAgentIds();
    if (!installed.contains(agentId)) {
        m_engine.postCommanderMessage(I18n::format(u"collab.reassign.recruiting"_s, std::nullopt, {agentId}));
        QPointer<CollabScheduler> self(this);
        const bool recruited = co_await m_engine.recruitMarketplaceAgent(agentId, std::nullopt);
        if (!self)
            co_return;
        if (!recruited) {
            m_engine.postCommanderMessage(I18n::format(u"collab.reassign.recruitFailed"_s, std::nullopt,
                                              {agentId, QString::number(taskId)}));
            co_return;
        }
        m_engine.reloadAgents();
        m_engine.postCommanderMessage(I18n::format(u"collab.reassign.recruited"_s, std::nullopt, {agentId}));
        // The sub-task may have started or gone while the agent was recruited.
        if (!canRestart(taskId))
            co_return;
    }
    const QString title = m_engine.session()->subtask(taskId)->title;
    // A named value: a temporary in the awaited call would be destroyed twice.
    std::function<void(CollabSubTask &)> reassign = [agentId, this, taskId, title](CollabSubTask &task) {
        // The reset also clears needsRecruit, which fits here because the agent is installed by
        // now.
        task = resetCopy(task);
        task.agentId = agentId;
        // Posted from inside the callback, so the chat reports the change just when restartWith
        // has accepted the sub-task.
        m_engine.postCommanderMessage(
            I18n::format(u"collab.reassign.done"_s, std::nullopt, {QString::number(taskId), title, agentId}));
    };
    co_await restartWith(taskId, std::move(reassign));
}

// False without a session or for an unknown id, so callers may dereference both after a true
// answer, as long as no await lies between.
bool CollabScheduler::canRestart(qint64 taskId) const
{
    const CollabSubTask *task = m_engine.session() ? m_engine.session()->subtask(taskId) : nullptr;
    return task && task->status.kind != CollabTaskStatus::Kind::inProgress;
}

QCoro::Task<> CollabScheduler::restartWith(qint64 taskId, std::function<void(CollabSubTask &task)> change)
{
    // A second turn in the same folder would archive the live progress, and
    // its late result would overwrite the user's choice.
    if (!canRestart(taskId))
        co_return;
    // The change and the reset of the dependants are made on a copy and stored with one
    // setSession, so the engine does not publish a state with just half of them.
    CollabSession copy = *m_engine.session();
    change(*copy.subtask(taskId));
    // Has to come before resumeIfNeeded: the new turn reads the history written here and must not
    // find the old progress file.
    archiveAndCleanTaskProgress(taskId);
    // The dependants worked from the result that is being replaced, so they have to run again too.
    resetDownstreamTasks(taskId, copy);
    m_engine.setSession(copy);
    co_await resumeIfNeeded();
}

QCoro::Task<> CollabScheduler::resumeInterrupted()
{
    if (!m_engine.session())
        co_return;
    // The folders of a plan approved before the stop, made again if they went.
    prepareFolder(*m_engine.session());
    CollabSession copy = *m_engine.session();
    for (CollabSubTask &task : copy.subtasks) {
        // Completed and skipped sub-tasks keep their state unless they depend, directly or through
        // others, on one that failed.
        if (task.status.kind != CollabTaskStatus::Kind::failed)
            continue;
        task.status = {};
        task.result.reset();
        task.elapsedTime.reset();
        archiveAndCleanTaskProgress(task.id);
        // Changes elements of the list this loop walks, but adds and removes none, so the
        // iteration stays valid.
        resetDownstreamTasks(task.id, copy);
    }
    m_engine.setSession(copy);
    co_await resumeIfNeeded();
}

void CollabScheduler::removeTaskProgress(qint64 taskId)
{
    m_engine.changeTaskProgress([taskId](QHash<qint64, TaskProgressInfo> &progress) { return progress.remove(taskId) > 0; });
}

void CollabScheduler::archiveAndCleanTaskProgress(qint64 taskId)
{
    removeTaskProgress(taskId);
    const std::optional<QString> folder = m_engine.taskDirPath(taskId);
    if (!folder)
        return;
    QFile progress(QDir(*folder).filePath(TaskFolder::progressName));
    // A missing or unreadable file gives an empty text, and then nothing is archived.
    const QString text = progress.open(QIODevice::ReadOnly) ? QString::fromUtf8(progress.readAll()) : QString();
    progress.close();
    if (!text.trimmed().isEmpty()) {
        QFile history(QDir(*folder).filePath(TaskFolder::progressHistoryName));
        // Noted before the file is opened, because it decides below between writing a new history
        // and appending to one.
        const bool exists = history.exists();
        const QString earlier = exists && history.open(QIODevice::ReadOnly) ? QString::fromUtf8(history.readAll()) : QString();
        history.close();
        // The number is one more than the markers found: a new history starts with #1, and one
        // that holds two attempts gets #3.
        const QString header = u"\n\n--- Attempt #"_s + QString::number(earlier.count(attemptMarker) + 1) + u" @ "_s
                               + m_engine.now().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" ---\n\n"_s;
        const QByteArray attempt = (header + text).toUtf8();
        if (!exists)
            (void)AtomicJsonFile::writeBytes(history.fileName(), attempt);
        else if (history.open(QIODevice::WriteOnly | QIODevice::Append))
            history.write(attempt);
    }
    // Last, because it deletes the progress file that was read above.
    removeAttemptFiles(*folder);
}

// Walks the dependants depth first. Each is set to pending before the walk goes deeper, and
// pending ones are passed over, which ends the recursion even on a cycle. If 2 and 3 depend on 1,
// and 4 on both, a reset from 1 takes 2, then 4, then 3, and finds 4 already pending.
void CollabScheduler::resetDownstreamTasks(qint64 taskId, CollabSession &session)
{
    for (CollabSubTask &task : session.subtasks) {
        if (!task.dependsOn.contains(taskId) || task.status.kind == CollabTaskStatus::Kind::pending)
            continue;
        task = resetCopy(task);
        removeTaskProgress(task.id);
        if (const std::optional<QString> folder = m_engine.taskDirPath(task.id))
            removeAttemptFiles(*folder);
        resetDownstreamTasks(task.id, session);
    }
}

QCoro::Task<> CollabScheduler::resumeIfNeeded()
{
    if (!m_engine.session())
        co_return;
    const auto hasPending = [this] {
        return std::ranges::any_of(m_engine.session()->subtasks, [](const CollabSubTask &task) {
            return task.status.kind == CollabTaskStatus::Kind::pending;
        });
    };
    // Both helpers dereference the session, so it must be checked before a call, and again after
    // an await.
    const auto allFinished = [this] { return std::ranges::none_of(m_engine.session()->subtasks, isOpenStatus); };
    const quint64 generation = m_engine.generation();
    QPointer<CollabScheduler> self(this);
    if (hasPending()) {
        if (isRunning()) {
            // The running loop picks the sub-task up by itself; the flag matters when it is in its
            // idle pause and would otherwise end.
            m_wake = true;
            co_return;
        }
        m_engine.setIsRunning(true);
        co_await run();
        if (!self || !m_engine.isCurrent(generation))
            co_return;
        // run() can end with sub-tasks still pending that could not start. Then the summary is
        // left out and the engine is just marked as not running.
        if (m_engine.session() && allFinished()) {
            m_engine.setPhase(CollabPhase::Summarizing);
            co_await m_engine.deliverables()->finish();
            if (!self || !m_engine.isCurrent(generation))
                co_return;
        }
        m_engine.setIsRunning(false);
        co_return;
    }
    // Reached when nothing is pending, for example after the last open sub-task was skipped. A
    // sub-task in progress or a loop still running holds the closing back.
    if (allFinished() && !isRunning()) {
        m_engine.setPhase(CollabPhase::Summarizing);
        co_await m_engine.deliverables()->finish();
    }
}

void CollabScheduler::carryOut(const CommanderActionResponse &response)
{
    // The caller must pass a response whose action is set.
    const QString &action = *response.action;
    if (!response.taskId)
        return;
    const qint64 taskId = *response.taskId;
    // The returned tasks are dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its Task object. An unknown action, or one without the value it needs, does nothing.
    if (action == u"skip"_s)
        skipTask(taskId);
    else if (action == u"retry"_s)
        retryTask(taskId);
    else if (action == u"force_complete"_s)
        forceCompleteTask(taskId);
    else if (action == u"modify"_s && response.newPrompt)
        modifyTask(taskId, *response.newPrompt);
    else if (action == u"reassign"_s && response.newAgentId)
        reassignTask(taskId, *response.newAgentId);
}

std::optional<QString> CollabScheduler::progressText(qint64 taskId) const
{
    if (const std::optional<QString> folder = m_engine.taskDirPath(taskId)) {
        QFile file(QDir(*folder).filePath(TaskFolder::progressName));
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            // A file with nothing but whitespace counts as no progress, so the live line is used
            // instead.
            if (!text.trimmed().isEmpty())
                return text;
        }
    }
    const auto entry = m_engine.taskProgress().constFind(taskId);
    return entry == m_engine.taskProgress().cend() ? std::nullopt : entry->displayText(m_engine.now());
}

