/*
 * Holds the state of one collaboration and leads it from the dialogue through approval, execution
 * and verification to the summary. The parts made in the constructor do the work of the phases and
 * reach back to this object, which keeps the session, the phase, the run flags and their signals.
 * Setting the session queues a copy for writing on a single background thread and then announces
 * the change. A generation number rises when another collaboration starts or is opened; the long
 * coroutines compare it after their waits and leave if theirs is no longer current.
 */
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Core/Command/AgentTurn.h"
#include "Features/Agents/Marketplace/DesignSystemManager.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Commander/CommanderAgent.h"
#include "Features/Collab/Engine/CollabDeliverables.h"
#include "Features/Collab/Engine/CollabMonitor.h"
#include "Features/Collab/Engine/CollabPlan.h"
#include "Features/Collab/Engine/CollabScheduler.h"
#include "Features/Collab/Engine/CollabVerification.h"
#include "Features/Collab/Models/CommanderActionResponse.h"
#include "Features/Collab/Services/AgentCatalogue.h"
#include "Features/Collab/Services/CollabLog.h"
#include "Features/Collab/Services/CommanderReplies.h"
#include "Features/Collab/Services/MarketplaceRecruiter.h"
#include "Features/Collab/Services/StatusReport.h"
#include "Features/Collab/Services/TaskFolder.h"
#include "Features/Collab/Services/TeamAssembly.h"
#include "Features/Collab/Services/WorkerRelease.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int taskTitleCharacters = 20;
// The limit for the whole run exceeds the core's own by this margin, so the core can end a slow
// turn itself before the run is cut off: 600 s for the core make 630 s for the run.
constexpr int runTimeoutMarginSeconds = 30;

// Path separators and colons become "-" and line feeds blanks, so the text
// stays one plain component of a folder name.
QString folderNamePart(QString text)
{
    return text.replace(u'/', u'-').replace(u'\\', u'-').replace(u':', u'-').replace(u'\n', u' ');
}

} // namespace

CollabViewModel::CollabViewModel(CollabOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_config(CommanderConfig::load())
    , m_commanderPersona(CommanderAgent::loadPersona())
    , m_plan(new CollabPlan(*this))
    , m_scheduler(new CollabScheduler(*this))
    , m_monitor(new CollabMonitor(*this))
    , m_verification(new CollabVerification(*this))
    , m_deliverables(new CollabDeliverables(*this))
{
    // With one thread the writes happen in the order they were queued, so an older state cannot
    // land on top of a newer one.
    m_sessionWriter.setMaxThreadCount(1);
    CommanderAgent::syncPersona(m_commanderPersona);
    loadSessionHistory();
}

// An empty value saves nothing but is still announced.
void CollabViewModel::setSession(const std::optional<CollabSession> &session)
{
    m_session = session;
    sessionDidChange();
}

void CollabViewModel::sessionDidChange()
{
    persistSession();
    Q_EMIT sessionChanged();
}

void CollabViewModel::setIsRunning(bool running)
{
    // Starting a run ends the interrupted state, while stopping leaves it as it was. cancelAll
    // relies on this when it tests the flag after its stop.
    const bool interrupted = m_isInterrupted && !running;
    if (running)
        m_planKeptForDiscussion = false;
    // Both flags share one signal, so a change of either is reported, and a call that changes
    // nothing stays silent.
    if (m_isRunning == running && m_isInterrupted == interrupted)
        return;
    m_isRunning = running;
    m_isInterrupted = interrupted;
    Q_EMIT isRunningChanged();
}

QString CollabViewModel::interruptedReason()
{
    return I18n::t(QStringLiteral("collab.task.interrupted"));
}

void CollabViewModel::setPhase(CollabPhase phase)
{
    // Going back from approval to the dialogue keeps the plan open for approval, and setting
    // Clarifying again does not lose it. AwaitingApproval to Clarifying gives true while nothing
    // runs; Executing to Clarifying gives false. This needs the old phase, so it comes before
    // m_phase is overwritten.
    m_planKeptForDiscussion = phase == CollabPhase::Clarifying && !m_isRunning
                              && (m_phase == CollabPhase::AwaitingApproval || (m_phase == phase && m_planKeptForDiscussion));
    if (m_phase != phase) {
        m_phase = phase;
        Q_EMIT phaseChanged();
        // Work moved it on: a closing report after an action on a card, say.
        if (m_isInterrupted) {
            m_isInterrupted = false;
            Q_EMIT isRunningChanged();
        }
    }
    // Stands outside the test above, because a session just set can carry another phase even when
    // m_phase stays the same. The comparison spares a needless update.
    if (m_session && m_session->phase != phase)
        updateSession([phase](CollabSession &session) { session.phase = phase; });
}

void CollabViewModel::resetForNewCollaboration()
{
    // Coroutines of the former collaboration that are still waiting see the new number and stop
    // touching the state.
    ++m_generation;
    m_isCancelled = false;
    setIsRunning(true);
    // Set directly, because m_session may still hold the former collaboration and setPhase would
    // write this phase into it.
    if (m_phase != CollabPhase::Clarifying) {
        m_phase = CollabPhase::Clarifying;
        Q_EMIT phaseChanged();
    }
    m_clarifyHistory.clear();
    m_clarifyHistoryNextId = 0;
    Q_EMIT clarifyHistoryChanged();
    clearRunProgress();
}

void CollabViewModel::clearRunProgress()
{
    // The exchange leaves an empty map behind at once, so the signal already reports empty
    // progress while the old map is freed elsewhere. The research stages are not cleared in this
    // method.
    releaseOnWorker(std::exchange(m_taskProgress, {}));
    Q_EMIT taskProgressChanged();
    m_decomposeStages.clear();
    Q_EMIT stagesChanged();
    m_recruitEntries.clear();
    Q_EMIT recruitEntriesChanged();
}

void CollabViewModel::setClarifyHistory(const QList<ClarifyEntry> &history)
{
    m_clarifyHistory = history;
    Q_EMIT clarifyHistoryChanged();
    // The session carries the same list, which is how switchToSession can restore the dialogue.
    updateSession([&history](CollabSession &session) { session.clarifyDialogue = history; });
}

// The dialogue phase counts only while a plan was kept for discussion. A run in progress answers
// no in either phase, which is what stops a second approval.
bool CollabViewModel::planAwaitsApproval() const
{
    return !m_isRunning
           && (m_phase == CollabPhase::AwaitingApproval || (m_phase == CollabPhase::Clarifying && m_planKeptForDiscussion));
}

void CollabViewModel::appendClarifyEntry(const QString &role, const QString &content)
{
    // A new entry moves the dialogue beyond the kept plan, so that plan cannot be started until
    // the phase is AwaitingApproval again.
    m_planKeptForDiscussion = false;
    QList<ClarifyEntry> history = m_clarifyHistory;
    history.append({m_clarifyHistoryNextId, role, content});
    setClarifyHistory(history);
    ++m_clarifyHistoryNextId;
}

// The callback edits the map in place and returns whether it changed something; false keeps the
// views from refreshing for nothing.
void CollabViewModel::changeTaskProgress(const std::function<bool(QHash<qint64, TaskProgressInfo> &progress)> &change)
{
    if (change(m_taskProgress))
        Q_EMIT taskProgressChanged();
}

void CollabViewModel::setResearchStages(const QList<DecomposeStage> &stages)
{
    m_researchStages = stages;
    Q_EMIT stagesChanged();
}

void CollabViewModel::setDecomposeStages(const QList<DecomposeStage> &stages)
{
    m_decomposeStages = stages;
    Q_EMIT stagesChanged();
}

void CollabViewModel::setRecruitEntries(const QList<RecruitEntry> &entries)
{
    m_recruitEntries = entries;
    Q_EMIT recruitEntriesChanged();
}

void CollabViewModel::setRecruitStatus(const QString &agentId, RecruitEntry::Status status)
{
    const auto entry = std::ranges::find(m_recruitEntries, agentId, &RecruitEntry::id);
    // An agent outside the team is ignored, without a signal.
    if (entry == m_recruitEntries.end())
        return;
    entry->status = status;
    Q_EMIT recruitEntriesChanged();
}

void CollabViewModel::setConfig(const CommanderConfig &config)
{
    m_config = config;
    m_config.save();
    Q_EMIT configChanged();
}

int CollabViewModel::completedCount() const
{
    if (!m_session)
        return 0;
    // Skipped and failed sub-tasks do not count, so a finished plan of 5 with one skipped reads
    // "4/5" in progressText. Without a session that text is "0/0".
    return int(std::ranges::count_if(m_session->subtasks, [](const CollabSubTask &task) {
        return task.status.kind == CollabTaskStatus::Kind::completed;
    }));
}

QString CollabViewModel::progressText() const
{
    const qsizetype total = m_session ? m_session->subtasks.size() : 0;
    return QStringLiteral("%1/%2").arg(completedCount()).arg(total);
}

// The worker gets its own copy of the session, so changes made here afterwards do not reach the
// state being encoded. The id serves as the folder name, and an unusable one means that nothing is
// written.
void CollabViewModel::persistSession()
{
    if (!m_session || !isUsableFolderName(m_session->id))
        return;
    // The folder now, so a new collaboration's id never takes it meanwhile;
    // a large plan with its results takes longer to encode and write than a frame.
    const QString folder = collabDirPath(m_session->id);
    QDir().mkpath(folder);
    (void)QtConcurrent::run(&m_sessionWriter, [path = QDir(folder).filePath(QStringLiteral("session.json")),
                                               session = *m_session] {
        (void)AtomicJsonFile::writeBytes(path, session.encoded());
    });
}

// Blocks the caller until the queue is empty, which is needed before session files are read back.
void CollabViewModel::waitForSessionWrites()
{
    m_sessionWriter.waitForDone();
}

void CollabViewModel::loadSessionHistory()
{
    // Without this wait a file could still hold an older state than the one already queued for it.
    waitForSessionWrites();
    const QDir workspace(commanderWorkspacePath());
    QList<CollabSession> history;
    QList<UnreadableSessionFile> unreadable;
    for (const QString &name : workspace.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.startsWith(collabFolderPrefix) || (m_session && name == m_session->id))
            continue;
        const QString fileName = name + QStringLiteral("/session.json");
        QFile file(workspace.filePath(fileName));
        // A folder whose first write is still to come has no file yet.
        if (!file.exists())
            continue;
        const bool opened = file.open(QIODevice::ReadOnly);
        // A file that cannot be opened and one that cannot be decoded end as the same kind of
        // error, so the branch below handles both.
        const auto session = opened ? CollabSession::decode(file.readAll())
                                    : std::expected<CollabSession, QString>(std::unexpected(file.errorString()));
        if (!session) {
            collabPhaseLog().warning(QStringLiteral("session_history_unreadable"),
                                 {{QStringLiteral("file"), fileName}, {QStringLiteral("error"), session.error()}});
            // One broken file does not stop the loading; it is listed apart from the history with
            // its reason.
            unreadable.append({fileName, session.error()});
            continue;
        }
        // The folder name was compared before the file was read; this catches a folder whose name
        // differs from the id stored in it.
        if (m_session && session->id == m_session->id)
            continue;
        history.append(*session);
    }
    // Newest first. The sort is stable, so sessions created at the same time keep the name order
    // of the folder listing.
    std::ranges::stable_sort(history, [](const CollabSession &a, const CollabSession &b) {
        return a.createdAt > b.createdAt;
    });
    m_sessionHistory = history;
    m_unreadableSessions = unreadable;
    Q_EMIT sessionHistoryChanged();
}

void CollabViewModel::switchToSession(const CollabSession &session)
{
    // Steps of the collaboration being left find another number after their wait and return
    // without changing the opened one.
    ++m_generation;
    // Must precede setPhase, which copies a differing phase into whatever session is held and
    // would otherwise alter the one being left.
    setSession(session);
    setPhase(session.phase);
    // setPhase may have kept a plan for discussion, going by the phase of the collaboration just
    // left; that says nothing about this one.
    m_planKeptForDiscussion = false;
    setIsRunning(false);
    m_clarifyHistory = session.clarifyDialogue;
    // The next id lies one above the highest stored: 0, 1 and 4 give 5, and an empty dialogue
    // gives 0.
    qint64 highest = -1;
    for (const ClarifyEntry &entry : std::as_const(m_clarifyHistory))
        highest = std::max(highest, entry.id);
    m_clarifyHistoryNextId = highest + 1;
    Q_EMIT clarifyHistoryChanged();
    releaseOnWorker(std::exchange(m_taskProgress, {}));
    Q_EMIT taskProgressChanged();
    // The old collaboration's turns may still be running: their folders are no
    // longer watched.
    m_monitor->stop();
    m_researchStages.clear();
    m_decomposeStages.clear();
    Q_EMIT stagesChanged();
    m_recruitEntries.clear();
    Q_EMIT recruitEntriesChanged();
    // Judges by m_phase and edits m_session, so both must already belong to the opened
    // collaboration.
    markInterrupted();
    // Comes last: the history leaves out the session now open and takes back the one left. It also
    // replaces the list that `session` may refer into.
    loadSessionHistory();
}

void CollabViewModel::markInterrupted()
{
    // Only phases in which the engine itself works can be interrupted. The others wait for the
    // user or are finished, so there is nothing to resume.
    switch (m_phase) {
    case CollabPhase::Researching:
    case CollabPhase::Decomposing:
    case CollabPhase::Executing:
    case CollabPhase::Verifying:
    case CollabPhase::Summarizing:
        break;
    case CollabPhase::Clarifying:
    case CollabPhase::AwaitingApproval:
    case CollabPhase::Completed:
        return;
    }
    // No turn of this engine runs them: a spinner would turn for ever.
    updateSession([](CollabSession &session) {
        for (CollabSubTask &task : session.subtasks) {
            // Pending sub-tasks stay pending; only those caught in the middle of a turn get the
            // failed status with its reason.
            if (task.status.kind == CollabTaskStatus::Kind::inProgress)
                task.status = CollabTaskStatus::failed(interruptedReason());
        }
    });
    m_isInterrupted = true;
    Q_EMIT isRunningChanged();
}

QCoro::Task<> CollabViewModel::resumeInterrupted()
{
    if (!m_isInterrupted)
        co_return;
    // Resuming is the user's choice, whatever was cancelled before.
    m_isCancelled = false;
    const quint64 generation = m_generation;
    QPointer<CollabViewModel> self(this);
    // Running from here on, the closing report too, which no other step marks.
    setIsRunning(true);
    // In the first two phases the plan is not finished yet, so the planning part takes over; from
    // execution on the scheduler does.
    switch (m_phase) {
    case CollabPhase::Researching:
    case CollabPhase::Decomposing:
        co_await m_plan->resume();
        break;
    case CollabPhase::Executing:
    case CollabPhase::Verifying:
    case CollabPhase::Summarizing:
        co_await m_scheduler->resumeInterrupted();
        break;
    case CollabPhase::Clarifying:
    case CollabPhase::AwaitingApproval:
    case CollabPhase::Completed:
        break;
    }
    // If another collaboration took over during the wait, the running flag is its own and must not
    // be cleared here.
    if (self && isCurrent(generation))
        setIsRunning(false);
}

QCoro::Task<std::optional<QString>> CollabViewModel::checkIntent(QString text)
{
    return m_plan->checkIntent(std::move(text));
}

QCoro::Task<> CollabViewModel::startCollab(QString task)
{
    return m_plan->start(std::move(task));
}

QCoro::Task<> CollabViewModel::handleClarifyResponse(QString text)
{
    return m_plan->answer(std::move(text));
}

QCoro::Task<> CollabViewModel::confirmAndExecute()
{
    // Only a plan waiting for approval starts, and only once: a second "ok"
    // or click while it runs must not run the plan twice.
    if (!planAwaitsApproval())
        co_return;
    const quint64 generation = m_generation;
    // Phase and running flag change before the first wait, so a second approval arriving during it
    // already fails the test above.
    setPhase(CollabPhase::Executing);
    setIsRunning(true);

    QPointer<CollabViewModel> self(this);
    if (m_session) {
        // Recruiting comes first, so the assignments message below reads the installed agents as
        // they are afterwards.
        co_await m_scheduler->assembleTeam();
        if (!self || !isCurrent(generation))
            co_return;
    }
    // Tested again, since the session may have been cleared while the team was assembled.
    if (m_session) {
        m_scheduler->prepareFolder(*m_session);
        // Progress of an earlier run would otherwise show beside the new one; returning true makes
        // the views refresh.
        changeTaskProgress([](QHash<qint64, TaskProgressInfo> &progress) {
            progress.clear();
            return true;
        });
        postCommanderMessage(TeamAssembly::assignmentsMessage(m_session->subtasks, installedAgentIds()));
    }

    co_await m_scheduler->run();
    // The two exits differ: another generation owns the running flag, so it is left alone, whereas
    // a cancelled run is still the current one and clears it.
    if (!self || !isCurrent(generation))
        co_return;
    if (m_isCancelled) {
        setIsRunning(false);
        co_return;
    }
    co_await m_verification->run();
    if (!self || !isCurrent(generation))
        co_return;
    if (m_isCancelled) {
        setIsRunning(false);
        co_return;
    }
    setPhase(CollabPhase::Summarizing);
    co_await m_deliverables->finish();
    if (!self || !isCurrent(generation))
        co_return;
    setIsRunning(false);
}

QCoro::Task<std::optional<QString>> CollabViewModel::handleUserMessage(QString text)
{
    if (!m_session)
        co_return std::nullopt;
    const QString sessionId = m_session->id;
    const QString prompt = StatusReport::questionPrompt(buildStatusContext(), text);
    QPointer<CollabViewModel> self(this);
    // The core session's name is built from the collaboration's id, so questions about one
    // collaboration go to the same core session and stay apart from those about another.
    const std::optional<QString> output =
        co_await runAgentCommand(commanderId, u"quorvex-collab-"_s + sessionId + u"-commander"_s, prompt, std::nullopt, sessionId);
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> reply = CommanderReplies::cleaned(output);
    const std::optional<QString> json = CommanderReplies::extractJSON(reply);
    // A reply without JSON and one whose JSON does not decode are treated alike: the text is
    // returned as the commander's plain answer.
    const auto response = json ? CommanderActionResponse::decode(*json)
                               : std::expected<CommanderActionResponse, QString>(std::unexpected(QString()));
    if (!response)
        co_return reply;
    if (response->type == u"action"_s && response->action) {
        // Cancelling changes the state of the whole collaboration and is done here; other actions
        // are left to the scheduler. The response's message is returned in either case.
        if (*response->action == u"cancel_all"_s)
            cancelAll();
        else
            m_scheduler->carryOut(*response);
    }
    co_return response->message;
}

QString CollabViewModel::buildStatusContext() const
{
    return StatusReport::build(m_session, [this](qint64 taskId) { return m_scheduler->progressText(taskId); });
}

// This and the following task actions down to reassignTask hand the scheduler's own task back, so
// awaiting one waits for the scheduler's work.
QCoro::Task<> CollabViewModel::skipTask(qint64 taskId)
{
    return m_scheduler->skipTask(taskId);
}

QCoro::Task<> CollabViewModel::forceCompleteTask(qint64 taskId)
{
    return m_scheduler->forceCompleteTask(taskId);
}

QCoro::Task<> CollabViewModel::retryTask(qint64 taskId)
{
    return m_scheduler->retryTask(taskId);
}

QCoro::Task<> CollabViewModel::modifyTask(qint64 taskId, QString newPrompt)
{
    return m_scheduler->modifyTask(taskId, std::move(newPrompt));
}

QCoro::Task<> CollabViewModel::reassignTask(qint64 taskId, QString agentId)
{
    return m_scheduler->reassignTask(taskId, std::move(agentId));
}

void CollabViewModel::cancelAll()
{
    // confirmAndExecute reads this flag after its waits and ends there. The generation stays,
    // because the cancelled collaboration remains the current one.
    m_isCancelled = true;
    setIsRunning(false);
    clearRunProgress();
    m_plan->cancelStagedMessages();
    // Completed and failed sub-tasks keep their outcome; just those not yet finished become
    // skipped.
    updateSession([](CollabSession &session) {
        for (CollabSubTask &task : session.subtasks) {
            if (task.status.kind == CollabTaskStatus::Kind::pending || task.status.kind == CollabTaskStatus::Kind::inProgress)
                task.status.kind = CollabTaskStatus::Kind::skipped;
        }
    });
    // An interrupted collaboration has no running step that could bring it to an end, so the phase
    // is moved here. setPhase then clears the interrupted flag too.
    if (m_isInterrupted)
        setPhase(CollabPhase::Completed);
}

QString CollabViewModel::buildAgentDescriptions() const
{
    const QList<AgentOption> installed = m_operations.availableAgents ? m_operations.availableAgents() : QList<AgentOption>();
    return AgentCatalogue::describe(installed, marketplaceAgents());
}

QList<MarketplaceAgent> CollabViewModel::marketplaceAgents() const
{
    return m_operations.marketplaceAgents ? m_operations.marketplaceAgents() : MarketplaceCatalog::shared().agents();
}

// Without the callback the set is empty, so assigned agents are treated as not installed.
QSet<QString> CollabViewModel::installedAgentIds() const
{
    QSet<QString> ids;
    if (m_operations.availableAgents) {
        for (const AgentOption &agent : m_operations.availableAgents())
            ids.insert(agent.id);
    }
    return ids;
}

void CollabViewModel::reloadAgents()
{
    if (m_operations.loadAvailableAgents)
        m_operations.loadAvailableAgents();
}

QCoro::Task<bool> CollabViewModel::recruitMarketplaceAgent(QString agentId, std::optional<QString> taskContext)
{
    // The design library is passed as a function, so it is made only if recruiting asks for it.
    // The guarded pointer yields null if this object is gone by then.
    MarketplaceRecruiter::Request request{
        .agentId = agentId,
        .taskContext = taskContext,
        .localeId = I18n::currentLocaleIdentifier(),
        .catalogue = marketplaceAgents(),
        .designLibrary = [self = QPointer(this)]() { return self ? self->designLibrary() : nullptr; },
    };
    co_return co_await MarketplaceRecruiter::recruit(std::move(request), m_operations.runCommand);
}

// Made on first use and kept; as a child of this object it is deleted with it.
DesignSystemManager *CollabViewModel::designLibrary()
{
    if (!m_designLibrary)
        m_designLibrary = new DesignSystemManager(this);
    return m_designLibrary;
}

void CollabViewModel::ensureCommanderAgent()
{
    CommanderAgent::ensure(m_commanderPersona);
    // After the ensuring step, so the list is read with the commander's agent in place.
    reloadAgents();
}

QCoro::Task<std::optional<QString>> CollabViewModel::runAgentCommand(QString agentId, QString sessionId, QString message,
                                                                      std::optional<QString> workingDirectory,
                                                                      std::optional<QString> channel,
                                                                      std::optional<int> timeoutOverride)
{
    // A limit given for this call wins over the configured one.
    const int coreTimeout = timeoutOverride.value_or(m_config.agentTimeout);
    AgentTurnRequest request{
        .agentId = agentId,
        .sessionId = sessionId,
        .message = message,
        .workingDirectory = workingDirectory,
        .channel = channel,
        .coreTimeoutSeconds = coreTimeout,
        .runTimeoutSeconds = double(coreTimeout + runTimeoutMarginSeconds),
        .promptFilePrefix = promptFilePrefix,
    };
    co_return co_await AgentTurn::run(std::move(request), m_operations.runCommand);
}

void CollabViewModel::postCommanderMessage(const QString &text)
{
    // Without a chat connected the message is dropped.
    if (!m_operations.appendCommanderMessage)
        return;
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::ChatRole::assistant;
    message.content = text;
    message.agentId = QString::fromLatin1(CommanderAgent::agentId);
    message.taskStatus = ChatMessage::TaskStatus::completed;
    message.timestamp = QDateTime::currentDateTime();
    m_operations.appendCommanderMessage(message);
}

QString CollabViewModel::commanderWorkspacePath()
{
    return CommanderAgent::workspacePath();
}

QString CollabViewModel::collabDirPath(const QString &sessionId)
{
    return QDir(commanderWorkspacePath()).filePath(sessionId);
}

// Title and runner are part of the name, so changing either leads to another folder. Id 3, title
// "API: login/logout" and runner "dev" give "task-3-API- login-logout-dev".
QString CollabViewModel::taskDirName(const CollabSubTask &task)
{
    const QString title = leadingCharacters(folderNamePart(task.title).trimmed(), taskTitleCharacters);
    // Title and runner are filled in by one call, so a "%3" inside a title stays plain text.
    return QStringLiteral("task-%1-%2-%3").arg(task.id).arg(title, folderNamePart(task.runnerName()));
}

bool CollabViewModel::isUsableFolderName(const QString &name)
{
    // "." would be the workspace itself and ".." its parent; a separator would make more than one
    // path component.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(u'\\');
}

std::optional<QString> CollabViewModel::taskFolderPath(const QString &sessionId, const CollabSubTask &task)
{
    const QString name = taskDirName(task);
    // The session id and the folder name are both checked, since either one could lead the path
    // elsewhere.
    if (!isUsableFolderName(sessionId) || !isUsableFolderName(name))
        return std::nullopt;
    return QDir(collabDirPath(sessionId)).filePath(name);
}

ClosingPrompts::TaskFolderOf CollabViewModel::taskFolderOf(const QString &sessionId)
{
    // The id is captured by value, so the function stays with its collaboration even after another
    // session is opened.
    return [sessionId](const CollabSubTask &task) { return taskFolderPath(sessionId, task); };
}

std::optional<QString> CollabViewModel::taskDirPath(qint64 taskId) const
{
    if (!m_session)
        return std::nullopt;
    // An id that is not in the plan gives no path.
    const CollabSubTask *task = m_session->subtask(taskId);
    if (!task)
        return std::nullopt;
    return taskFolderPath(m_session->id, *task);
}

std::optional<ChatSubmissionRules::CollabSnapshot> CollabViewModel::routingSnapshot() const
{
    if (!m_session)
        return std::nullopt;
    // Plain values taken at this moment, which do not follow later changes. Approval is judged by
    // the same test as in confirmAndExecute, so the routing and the start agree on when a plan can
    // be approved.
    return ChatSubmissionRules::CollabSnapshot{CollabPhases::rawValue(m_phase), m_isRunning, m_isInterrupted,
                                               planAwaitsApproval()};
}
