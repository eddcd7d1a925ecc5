/*
 * Feeds a collaboration panel with made-up states and records what the panel asks for. m_state
 * holds the whole state; the show and set methods edit it and end in show(), which presents it
 * together with a set of actions. Actions come back through record() as short texts in m_calls, in
 * the order they were triggered. A method that begins by clearing m_state also drops the config,
 * the history and the task progress, so the setters belong after it.
 */
#include "CollabPanelFixture.h"

#include "Features/Collab/Panel/CollabPanelTasks.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

CollabSession session(const QString &id, const QString &description, CollabPhase phase)
{
    CollabSession value;
    value.id = id;
    value.taskDescription = description;
    value.summary = u"Three steps"_s;
    // Local time, so a view that formats it in the system time zone shows 09:05 on every machine.
    value.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5), QTimeZone::systemTimeZone());
    value.phase = phase;
    return value;
}

CollabSubTask subtask(qint64 id, CollabTaskStatus status)
{
    CollabSubTask task;
    task.id = id;
    task.title = u"Step %1"_s.arg(id);
    task.status = status;
    return task;
}

} // namespace

CollabPanelFixture::CollabPanelFixture(QObject *parent)
    : QObject(parent)
    , m_now(QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc()))
{
    CollabPanelOperations operations;
    operations.collapse = [this] { record(u"collapse"_s); };
    operations.close = [this] { record(u"close"_s); };
    m_panel = new CollabPanelViewModel(std::move(operations), this);
    // The clock stands still at m_now, so elapsed times in the panel do not depend on how long a
    // test takes. It is set before the first show().
    m_panel->tasks()->setClock([this] { return m_now; });
    show();
}

void CollabPanelFixture::showNothing()
{
    m_state = {};
    show();
}

void CollabPanelFixture::showHistoryOnly()
{
    m_state = {};
    m_state.sessionHistory = history();
    show();
}

void CollabPanelFixture::showClarifying(bool running)
{
    m_state = {};
    m_state.session = session(u"collab-now"_s, u"Add a dark mode"_s, CollabPhase::Clarifying);
    m_state.phase = CollabPhase::Clarifying;
    m_state.isRunning = running;
    // The commander appears in lower case and capitalised, so the panel meets both spellings of
    // the role.
    m_state.clarifyHistory = {{0, u"commander"_s, u"Which screens need it?"_s},
                              {1, u"user"_s, u"All of them"_s},
                              {2, u"Commander"_s, u"Anything else?"_s}};
    show();
}

void CollabPanelFixture::showAwaitingApproval(int recruitCount, bool running)
{
    // Builds the session that the lines below change, so it is certain to exist. The panel is
    // briefly given the clarifying phase before the final state.
    showClarifying(false);
    m_state.phase = CollabPhase::AwaitingApproval;
    m_state.session->phase = CollabPhase::AwaitingApproval;
    m_state.session->taskContext = u"Dark mode on every screen."_s;
    m_state.isRunning = running;
    for (qint64 id = 1; id <= 2; ++id) {
        CollabSubTask task = subtask(id, {});
        task.agentId = u"agent-%1"_s.arg(id);
        // The first tasks are the ones to recruit for: a count of 0 marks none, 1 marks task 1,
        // and 2 marks both.
        task.needsRecruit = id <= recruitCount;
        m_state.session->subtasks << task;
    }
    show();
}

// Shows five subtasks, each with a different status, so one state covers every kind of row used
// here.
void CollabPanelFixture::showRunning()
{
    m_state = {};
    m_state.session = session(u"collab-now"_s, u"Add a dark mode"_s, CollabPhase::Executing);
    m_state.phase = CollabPhase::Executing;
    m_state.isRunning = true;
    // A fixed text that matches the list below, where one task of five is completed; it is not
    // computed from it.
    m_state.progressText = u"1/5"_s;
    CollabSubTask pending = subtask(1, {});
    pending.agentId = u"designer"_s;
    pending.needsRecruit = true;
    // Task 2 is still in progress and task 3 is completed, so one dependency is open and one is
    // met.
    pending.dependsOn = {2, 3};
    CollabSubTask running = subtask(2, {CollabTaskStatus::Kind::inProgress, {}});
    running.role = u"tester"_s;
    CollabSubTask completed = subtask(3, {CollabTaskStatus::Kind::completed, {}});
    completed.result = u"**Done**"_s;
    completed.elapsedTime = 42;
    CollabSubTask skipped = subtask(4, {CollabTaskStatus::Kind::skipped, {}});
    CollabSubTask failed = subtask(5, CollabTaskStatus::failed(u"Timed out"_s));
    m_state.session->subtasks = {pending, running, completed, skipped, failed};
    m_state.recruitEntries = {{u"designer"_s, RecruitEntry::Status::recruited}, {u"tester"_s, RecruitEntry::Status::ready}};
    show();
}

void CollabPanelFixture::showCompleted(const QString &result)
{
    // The five subtasks keep their mixed statuses, so a result is shown beside skipped and failed
    // tasks.
    showRunning();
    m_state.phase = CollabPhase::Completed;
    m_state.isRunning = false;
    m_state.session->finalResult = result;
    show();
}

void CollabPanelFixture::setAgentTimeout(int seconds)
{
    m_state.config.agentTimeout = seconds;
    show();
}

// The number must be that of a CollabPhase value, since the cast does not check it. When there is
// a session, its phase is kept in step with the state.
void CollabPanelFixture::setPhase(int phase)
{
    m_state.phase = CollabPhase(phase);
    if (m_state.session)
        m_state.session->phase = m_state.phase;
    show();
}

void CollabPanelFixture::setRunning(bool running)
{
    m_state.isRunning = running;
    show();
}

void CollabPanelFixture::setWithHistory(bool withHistory)
{
    m_state.sessionHistory = withHistory ? history() : QList<CollabSession>();
    show();
}

void CollabPanelFixture::setProgressText(int taskId, const QString &text, bool alive)
{
    TaskProgressInfo info;
    // Measured against the fixed clock, so the task has been running for exactly 30 seconds.
    info.startTime = m_now.addSecs(-30);
    info.isProcessAlive = alive;
    // A null text leaves the agent's progress unset, which differs from setting it to an empty
    // text.
    if (!text.isNull())
        info.agentProgress = text;
    // A second call for the same task replaces its earlier entry.
    m_state.taskProgress.insert(taskId, info);
    show();
}

void CollabPanelFixture::clearCalls()
{
    m_calls.clear();
    Q_EMIT callsChanged();
}

void CollabPanelFixture::show()
{
    CollabPanelActions actions;
    actions.switchToSession = [this](const CollabSession &picked) { record(u"switch:"_s + picked.id); };
    actions.confirmAndExecute = [this] { record(u"confirm"_s); };
    // Besides being recorded, this action changes m_state and presents it again, so the panel sees
    // the effect of its own request. The config action does the same.
    actions.setPhase = [this](CollabPhase phase) {
        record(u"phase:"_s + CollabPhases::rawValue(phase));
        setPhase(int(phase));
    };
    actions.cancelAll = [this] { record(u"cancelAll"_s); };
    actions.setConfig = [this](const CommanderConfig &config) {
        // The order is timeout, concurrency, history limit, context limit: 60, 3, 10 and 200 are
        // recorded as "config:60/3/10/200".
        record(u"config:%1/%2/%3/%4"_s.arg(config.agentTimeout)
                   .arg(config.maxConcurrency)
                   .arg(config.progressHistoryLimit)
                   .arg(config.taskContextDisplayLimit));
        m_state.config = config;
        show();
    };
    actions.retryTask = [this](qint64 id) { record(u"retry:%1"_s.arg(id)); };
    actions.forceCompleteTask = [this](qint64 id) { record(u"forceComplete:%1"_s.arg(id)); };
    actions.skipTask = [this](qint64 id) { record(u"skip:%1"_s.arg(id)); };
    m_panel->present(m_state, actions);
}

void CollabPanelFixture::record(const QString &call)
{
    m_calls << call;
    Q_EMIT callsChanged();
}

// One completed session with two subtasks, then one awaiting approval with none. Picking the
// second is recorded as "switch:collab-1".
QList<CollabSession> CollabPanelFixture::history()
{
    CollabSession done = session(u"collab-2"_s, u"Write the release notes"_s, CollabPhase::Completed);
    done.subtasks = {subtask(1, {CollabTaskStatus::Kind::completed, {}}),
                     subtask(2, {CollabTaskStatus::Kind::skipped, {}})};
    return {done, session(u"collab-1"_s, u"Plan the sprint"_s, CollabPhase::AwaitingApproval)};
}
