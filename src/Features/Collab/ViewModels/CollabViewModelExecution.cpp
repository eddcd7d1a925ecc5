// An approved plan at work: the agent team, the shared context files, and the
// sub-tasks run in waves under the completion protocol while the monitor
// follows their folders.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Agents/Marketplace/DesignSystemManager.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/Services/CollabLog.h"
#include "Features/Collab/Services/MarketplaceRecruiter.h"
#include "Features/Collab/Services/ProgressMonitor.h"
#include "Features/Collab/Services/ProgressScan.h"
#include "Features/Collab/Services/SubtaskProtocol.h"
#include "Features/Collab/Services/TaskContextFiles.h"
#include "Features/Collab/Services/TaskFolder.h"
#include "Features/Collab/Services/TeamAssembly.h"
#include "Features/Collab/Services/WavePlanner.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs an approved plan from recruiting to the closing phases. confirmAndExecute first awaits
// assembleTeam, then writes the shared files, then awaits executeSubtasks, which starts ready
// sub-tasks in waves and waits for a whole wave before it plans the next. Each turn passes through
// executeOneSubtask, which judges the task folder, and applySubtaskResult, which stores the
// outcome, while a ProgressMonitor calls refreshTaskProgress. After an await the object may be
// gone or another collaboration may be current, so the code tests self and, where it matters, the
// generation.
std::optional<QString> readExecutionTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

QCoro::Task<> CollabViewModel::confirmAndExecute()
{
    // Only a plan waiting for approval starts, and only once: a second "ok"
    // or click while it runs must not run the plan twice.
    if (m_phase != CollabPhase::AwaitingApproval || m_isRunning)
        co_return;
    // Remembered before the first await, so that this run can tell later whether a newer
    // collaboration has taken over.
    const quint64 generation = m_generation;
    setPhase(CollabPhase::Executing);
    setIsRunning(true);

    QPointer<CollabViewModel> self(this);
    if (m_session) {
        co_await assembleTeam();
        if (!self || !isCurrent(generation))
            co_return;
    }
    // Tested again, because the session may have gone while the team was assembled.
    if (m_session) {
        prepareCollabFolder(*m_session);
        // Drops entries left from earlier work; executeOneSubtask adds a new one as each turn
        // starts.
        m_taskProgress.clear();
        Q_EMIT taskProgressChanged();
        postCommanderMessage(TeamAssembly::assignmentsMessage(m_session->subtasks, installedAgentIds()));
    }

    co_await executeSubtasks();
    if (!self || !isCurrent(generation))
        co_return;
    // A cancelled run is still of the current generation, so it needs its own test. It ends here
    // without verification or a report.
    if (m_isCancelled) {
        setIsRunning(false);
        co_return;
    }
    co_await runVerifyPhase();
    if (!self || !isCurrent(generation))
        co_return;
    if (m_isCancelled) {
        setIsRunning(false);
        co_return;
    }
    setPhase(CollabPhase::Summarizing);
    co_await finalizeSummaryAndDeliver();
    if (!self || !isCurrent(generation))
        co_return;
    // Reached only by the run that is still current, so an old run cannot switch off the running
    // state of a new one.
    setIsRunning(false);
}

// Recruits the missing agents one after another, so the status list shows one at a time at work.
// Needs a session; the caller checks it.
QCoro::Task<> CollabViewModel::assembleTeam()
{
    const CollabSession snapshot = *m_session;
    setRecruitEntries(TeamAssembly::initialEntries(snapshot.subtasks));
    const QStringList recruits = TeamAssembly::recruitmentList(snapshot.subtasks);
    if (recruits.isEmpty())
        co_return;
    qCInfo(collabLog()).noquote()
        << u"[Collab] Auto-recruiting %1 marketplace agents: %2"_s.arg(recruits.size()).arg(recruits.join(u", "_s));
    postCommanderMessage(I18n::formatCount(u"collab.recruit.starting"_s, std::nullopt, recruits.size()));

    const QString taskContext = snapshot.taskDescription + u"\n\n"_s + snapshot.taskContext;
    QPointer<CollabViewModel> self(this);
    for (const QString &agentId : recruits) {
        // cancelAll and resetForNewCollaboration empty m_recruitEntries. The agents still to come
        // are then not listed, and the loop passes over them without recruiting.
        const bool listed = std::ranges::any_of(m_recruitEntries, [&agentId](const RecruitEntry &entry) {
            return entry.id == agentId;
        });
        if (!listed)
            continue;
        setRecruitStatus(agentId, RecruitEntry::Status::recruiting);
        const bool recruited = co_await recruitMarketplaceAgent(agentId, taskContext);
        if (!self)
            co_return;
        if (recruited) {
            qCInfo(collabLog()).noquote() << u"[Collab] Successfully recruited: %1"_s.arg(agentId);
            setRecruitStatus(agentId, RecruitEntry::Status::recruited);
            continue;
        }
        qCWarning(collabLog()).noquote() << u"[Collab] Failed to recruit: %1, will fallback to main"_s.arg(agentId);
        setRecruitStatus(agentId, RecruitEntry::Status::failed);
        // Clears the recruit mark on each task of the failed agent, so the plan no longer waits
        // for an agent that did not come. One agent may hold several tasks.
        updateSession([&agentId](CollabSession &session) {
            for (CollabSubTask &task : session.subtasks) {
                if (task.agentId == agentId)
                    task.needsRecruit = false;
            }
        });
    }
    // Loaded again after recruiting, so that installedAgentIds can find the new agents when the
    // tasks are assigned.
    if (m_operations.loadAvailableAgents)
        m_operations.loadAvailableAgents();
    postCommanderMessage(TeamAssembly::teamReadyMessage(m_recruitEntries));
}

void CollabViewModel::setRecruitEntries(const QList<RecruitEntry> &entries)
{
    m_recruitEntries = entries;
    Q_EMIT recruitEntriesChanged();
}

// An id that is no longer in the list is ignored, which happens when the entries were cleared
// while the recruitment ran.
void CollabViewModel::setRecruitStatus(const QString &agentId, RecruitEntry::Status status)
{
    const auto entry = std::ranges::find(m_recruitEntries, agentId, &RecruitEntry::id);
    if (entry == m_recruitEntries.end())
        return;
    entry->status = status;
    Q_EMIT recruitEntriesChanged();
}

QCoro::Task<bool> CollabViewModel::recruitMarketplaceAgent(QString agentId, std::optional<QString> taskContext)
{
    MarketplaceRecruiter::Request request{
        .agentId = agentId,
        .taskContext = taskContext,
        .localeId = I18n::currentLocaleIdentifier(),
        .catalogue = marketplaceAgents(),
        .designLibrary = [self = QPointer(this)]() { return self ? self->designLibrary() : nullptr; },
    };
    co_return co_await MarketplaceRecruiter::recruit(std::move(request), m_operations.runCommand);
}

// Created on first use and owned by this object through its parent.
DesignSystemManager *CollabViewModel::designLibrary()
{
    if (!m_designLibrary)
        m_designLibrary = new DesignSystemManager(this);
    return m_designLibrary;
}

// Writes context.md and plan.json for the agents to share and makes the artifacts folder of each
// task; mkpath also creates the task folder above it. Failed writes are ignored, so execution goes
// on without the file.
void CollabViewModel::prepareCollabFolder(const CollabSession &session)
{
    if (!isUsableFolderName(session.id))
        return;
    const QString folder = collabDirPath(session.id);
    QDir().mkpath(folder);
    (void)AtomicJsonFile::writeBytes(QDir(folder).filePath(u"context.md"_s),
                                     TaskContextFiles::contextMarkdown(session, m_clarifyHistory).toUtf8());
    (void)AtomicJsonFile::writeBytes(QDir(folder).filePath(u"plan.json"_s), TaskContextFiles::planJson(session));
    for (const CollabSubTask &task : session.subtasks) {
        if (const std::optional<QString> taskFolder = taskFolderPath(session.id, task))
            QDir().mkpath(QDir(*taskFolder).filePath(TaskFolder::artifactsName));
    }
}

// Repeats until nothing is ready, the run is cancelled or another collaboration is current. With
// five independent ready tasks and a concurrency of 2, a planner that fills each wave needs three
// waves of 2, 2 and 1.
QCoro::Task<> CollabViewModel::executeSubtasks()
{
    if (!m_session)
        co_return;
    const QString collabId = m_session->id;
    const quint64 generation = m_generation;
    QPointer<CollabViewModel> self(this);
    // The monitor is a child of this object, so the early returns after the object's end need not
    // delete it. The guarded pointer becomes null in that case.
    QPointer<ProgressMonitor> monitor = new ProgressMonitor(
        m_timings.monitorInterval, [this, collabId] { refreshTaskProgress(collabId); }, this);
    m_progressMonitor = monitor;
    m_schedulerGeneration = generation;

    while (!m_isCancelled && isCurrent(generation) && m_session) {
        // Cleared before the plan is read, so a wake set during the idle pause below is not lost.
        m_schedulerWake = false;
        CollabSession copy = *m_session;
        const QList<qsizetype> ready = WavePlanner::readyPositions(copy.subtasks);
        if (ready.isEmpty()) {
            // Nothing is ready, but an action such as a retry may still bring work, so the loop
            // waits once before it ends.
            co_await QCoro::sleepFor(m_timings.idlePause);
            if (!self)
                co_return;
            // An action made something pending during the pause.
            if (m_schedulerWake)
                continue;
            break;
        }
        std::vector<QCoro::Task<>> turns;
        QList<CollabSubTask> wave;
        for (const qsizetype position : WavePlanner::nextWave(copy.subtasks, ready, m_config.maxConcurrency)) {
            // Marked in the copy and published with setSession before the turns start, so the next
            // plan does not pick these tasks again and the monitor looks at their folders.
            copy.subtasks[position].status = CollabTaskStatus{CollabTaskStatus::Kind::inProgress, {}};
            wave.append(copy.subtasks.at(position));
        }
        setSession(copy);
        // Every turn starts before the first is awaited, so the wave runs at
        // once and each result is applied as its turn ends.
        for (const CollabSubTask &task : std::as_const(wave))
            turns.push_back(runAndApplySubtask(task, generation));
        // The whole wave is awaited before self is tested, so no turn is left unawaited when this
        // coroutine returns.
        for (QCoro::Task<> &turn : turns)
            co_await std::move(turn);
        if (!self)
            co_return;
        co_await QCoro::sleepFor(m_timings.wavePause);
        if (!self)
            co_return;
    }
    // Reset only if it is still this run's value; a newer run may have put its own generation
    // there.
    if (m_schedulerGeneration == generation)
        m_schedulerGeneration.reset();
    delete monitor;
}

// Takes the task by value, since the session's list can change while the turn runs. A result from
// an older generation is dropped.
QCoro::Task<> CollabViewModel::runAndApplySubtask(CollabSubTask task, quint64 generation)
{
    QPointer<CollabViewModel> self(this);
    const SubtaskResult result = co_await executeOneSubtask(std::move(task));
    if (!self || !isCurrent(generation))
        co_return;
    applySubtaskResult(result);
}

void CollabViewModel::applySubtaskResult(const SubtaskResult &result)
{
    // Looked up by id at the end of the turn, because the session has been replaced by copies in
    // the meantime.
    CollabSubTask *task = m_session ? m_session->subtask(result.taskId) : nullptr;
    if (!task)
        return;
    switch (result.status) {
    case SubtaskResult::Status::completed:
        task->status = CollabTaskStatus{CollabTaskStatus::Kind::completed, {}};
        task->result = result.output;
        break;
    case SubtaskResult::Status::incomplete:
        task->status = CollabTaskStatus::failed(result.statusMessage());
        task->result = result.output;
        break;
    case SubtaskResult::Status::failed:
        // A failed turn leaves task->result as it was, while an incomplete one stores the output
        // it did produce.
        task->status = CollabTaskStatus::failed(result.statusMessage());
        break;
    }
    postCommanderMessage(WavePlanner::resultMessage(*task, result));
    task->elapsedTime = result.elapsed;
    // The task was edited in place through a pointer, past setSession and updateSession, so the
    // change has to be announced here.
    sessionDidChange();
}

// Runs one agent turn in the task's folder and derives the result from what the folder holds
// afterwards together with the reply. Without a session or a folder path no agent is started, and
// the result carries only the task id and its defaults.
QCoro::Task<SubtaskResult> CollabViewModel::executeOneSubtask(CollabSubTask task)
{
    const QDateTime start = now();
    SubtaskResult result;
    result.taskId = task.id;
    const std::optional<QString> folder = m_session ? taskFolderPath(m_session->id, task) : std::nullopt;
    if (!folder)
        co_return result;
    const CollabSession session = *m_session;
    QDir().mkpath(QDir(*folder).filePath(TaskFolder::artifactsName));

    QString prompt = SubtaskProtocol::completionPrompt(task.prompt, *folder);
    // History from an earlier attempt goes into the prompt, cut by progressHistoryLimit. A missing
    // file counts as empty history.
    const std::optional<QString> history = readExecutionTextFile(QDir(*folder).filePath(TaskFolder::progressHistoryName));
    prompt += SubtaskProtocol::resumeBlock(history.value_or(QString()), m_config.progressHistoryLimit, *folder);
    const SubtaskProtocol::TurnTarget target = SubtaskProtocol::turnTarget(session, task, installedAgentIds());
    // The agent of the turn stands in for a role, so the prompt names it first: with the role
    // "tester" it begins "[Role: tester] ".
    if (target.playsRole)
        prompt = u"[Role: "_s + *task.role + u"] "_s + prompt;

    TaskProgressInfo live;
    live.startTime = start;
    m_taskProgress.insert(task.id, live);
    Q_EMIT taskProgressChanged();

    // Taken before the agent starts, so that products of an earlier attempt do not count as new
    // ones.
    const TaskFolder::ArtifactSnapshot before = TaskFolder::artifactSnapshot(*folder);
    QPointer<CollabViewModel> self(this);
    const std::optional<QString> output = co_await runAgentCommand(target.agentId, target.sessionId, prompt, *folder,
                                                                   session.id);
    if (!self)
        co_return result;
    // Searched again by id, because cancelAll or a new collaboration may have cleared the map
    // during the turn. A missing entry is not created anew.
    if (const auto entry = m_taskProgress.find(task.id); entry != m_taskProgress.end()) {
        entry->isProcessAlive = false;
        Q_EMIT taskProgressChanged();
    }
    // Milliseconds to seconds with the fraction kept: 2500 becomes 2.5.
    result.elapsed = double(start.msecsTo(now())) / 1000.0;

    // Comes before the second snapshot, so files the rescue brings into the artifacts are part of
    // the comparison. A failed rescue is logged and listed in the result, but does not end the
    // turn.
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

// Collects the folders here, reads them on a worker thread and applies the findings back on this
// object. At most one look runs at a time: a monitor tick during a slow look returns at once.
QCoro::Task<> CollabViewModel::refreshTaskProgress(QString collabId)
{
    // Another collaboration became current: its tasks are not in this folder.
    if (!m_session || m_session->id != collabId || m_progressLookRunning)
        co_return;
    QList<std::pair<qint64, QString>> folders;
    for (const CollabSubTask &task : std::as_const(m_session->subtasks)) {
        if (task.status.kind != CollabTaskStatus::Kind::inProgress)
            continue;
        if (const std::optional<QString> folder = taskFolderPath(collabId, task))
            folders.append({task.id, *folder});
    }
    if (folders.isEmpty())
        co_return;
    const quint64 generation = m_generation;
    QPointer<CollabViewModel> self(this);
    m_progressLookRunning = true;
    // The worker gets copies of the folder list and the progress map, so it does not share them
    // with this object while tasks start and end.
    const QList<ProgressScan::Look> looks = co_await QtConcurrent::run(&ProgressScan::lookAll, folders, m_taskProgress);
    if (!self)
        co_return;
    // Cleared before the generation test, or an outdated look would block the looks of the next
    // collaboration for good.
    m_progressLookRunning = false;
    if (!isCurrent(generation) || !m_session || m_session->id != collabId)
        co_return;
    bool changed = false;
    for (const ProgressScan::Look &look : looks) {
        // A sub-task that ended during the look keeps the entry its end left.
        const CollabSubTask *task = m_session->subtask(look.taskId);
        if (!task || task->status.kind != CollabTaskStatus::Kind::inProgress)
            continue;
        const ProgressScan::Change change = ProgressScan::apply(m_taskProgress, look.taskId, look.tail, look.files, now());
        changed = changed || change != ProgressScan::Change::none;
    }
    // One signal for the whole look, and none if nothing changed.
    if (changed)
        Q_EMIT taskProgressChanged();
}

// Gives an empty set if no source of agents is set.
QSet<QString> CollabViewModel::installedAgentIds() const
{
    QSet<QString> ids;
    if (m_operations.availableAgents) {
        for (const AgentOption &agent : m_operations.availableAgents())
            ids.insert(agent.id);
    }
    return ids;
}
