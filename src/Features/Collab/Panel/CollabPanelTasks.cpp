/*
 * Builds the sub-task cards and the recruiting list, and passes the card buttons on to callbacks.
 * present() stores the sub-tasks and their progress, then taskRows() makes one row for each
 * sub-task: taskRow() fills in the lasting facts and addProgress() the live ones. The stored
 * copies let toggleTaskExpanded() rebuild the cards between two calls of present(). Which cards
 * are open is kept here by task id, apart from the state, so a refresh does not close them.
 */
#include "Features/Collab/Panel/CollabPanelTasks.h"

#include "Features/Collab/Panel/CollabPanelActions.h"
#include "Features/Collab/Panel/CollabPanelRowsModel.h"
#include "Features/Collab/Panel/CollabPanelState.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Collab/Services/WorkerRelease.h"
#include "Localization/DurationFormat.h"
#include "Localization/I18n.h"

#include <algorithm>
#include <utility>

namespace {

using TaskStatus = CollabPanelViewModel::TaskStatus;
using AgentKind = CollabPanelViewModel::AgentKind;

// Maps by name rather than by number, so the two enums need not list their values in the same
// order.
TaskStatus taskStatus(CollabTaskStatus::Kind kind)
{
    switch (kind) {
    case CollabTaskStatus::Kind::pending:
        return TaskStatus::Pending;
    case CollabTaskStatus::Kind::inProgress:
        return TaskStatus::InProgress;
    case CollabTaskStatus::Kind::completed:
        return TaskStatus::Completed;
    case CollabTaskStatus::Kind::skipped:
        return TaskStatus::Skipped;
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case CollabTaskStatus::Kind::failed:
        break;
    }
    return TaskStatus::Failed;
}

// "1, #2, #3": the format's own "#" stands before the first id.
QString dependencyList(const QList<qint64> &ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QStringLiteral(", #"));
}

// The last lines of a progress text, an empty last line included.
QStringList lastLines(const QString &text, int limit)
{
    // split() keeps empty parts: "a\nb\n" gives "a", "b" and "", and an empty text gives one empty
    // line.
    const QStringList lines = text.split(u'\n');
    // With limit 6, 8 lines start at index 2 and keep the last 6; 4 lines would start at -2, which
    // is raised to 0 and keeps them all.
    return lines.mid(std::max<qsizetype>(0, lines.size() - limit));
}

QList<QVariantMap> recruitRows(const QList<RecruitEntry> &entries)
{
    QList<QVariantMap> rows;
    for (const RecruitEntry &entry : entries)
        rows << QVariantMap{{CollabPanelRowsModel::keyName, entry.id},
                            {QStringLiteral("agentKey"), entry.id},
                            {QStringLiteral("status"), int(entry.status)}};
    return rows;
}

// True while at least one entry is still waiting or under way; an empty list is not busy.
bool isRecruiting(const QList<RecruitEntry> &entries)
{
    return std::any_of(entries.cbegin(), entries.cend(), [](const RecruitEntry &entry) {
        return entry.status == RecruitEntry::Status::pending || entry.status == RecruitEntry::Status::recruiting;
    });
}

} // namespace

CollabPanelTasks::CollabPanelTasks(QObject *parent)
    : QObject(parent)
    , m_cards(new CollabPanelRowsModel({"taskId", "title", "status", "agentKind", "agentName", "needsRecruit",
                                        "elapsedText", "hasResult", "result", "dependsText", "errorText",
                                        "isExpanded", "showsProgress", "isProcessAlive", "linesText", "filesText",
                                        "runningText", "isStale", "progressLines", "discoveredFiles",
                                        "showsAgentRunning"},
                                       this))
    , m_recruitEntries(new CollabPanelRowsModel({"agentKey", "status"}, this))
{
}

void CollabPanelTasks::present(const CollabPanelState &state, const CollabPanelActions &actions)
{
    m_retryTask = actions.retryTask;
    m_forceCompleteTask = actions.forceCompleteTask;
    m_skipTask = actions.skipTask;
    // Without a session the list is empty, which also clears the cards.
    m_subtasks = state.session ? state.session->subtasks : QList<CollabSubTask>();
    // The progress left may be the last holder of a finished collaboration's file names.
    releaseOnWorker(std::exchange(m_taskProgress, state.taskProgress));
    m_recruitEntries->setRows(recruitRows(state.recruitEntries));
    // taskRows() reads m_subtasks and m_taskProgress, so both must hold the new state by now.
    m_cards->setRows(taskRows());
    // Compared with the old value so that the signal comes only when recruiting starts or ends,
    // not on each refresh.
    const bool busy = isRecruiting(state.recruitEntries);
    if (busy == m_recruitBusy)
        return;
    m_recruitBusy = busy;
    Q_EMIT recruitBusyChanged();
}

void CollabPanelTasks::retryTask(qint64 taskId)
{
    // The callbacks are empty before the first present(), and calling an empty std::function
    // throws.
    if (m_retryTask)
        m_retryTask(taskId);
}

void CollabPanelTasks::forceCompleteTask(qint64 taskId)
{
    if (m_forceCompleteTask)
        m_forceCompleteTask(taskId);
}

void CollabPanelTasks::skipTask(qint64 taskId)
{
    if (m_skipTask)
        m_skipTask(taskId);
}

void CollabPanelTasks::toggleTaskExpanded(qint64 taskId)
{
    // remove() tells whether the id was in the set: if so the card is now closed, if not it is
    // opened.
    if (!m_expandedTasks.remove(taskId))
        m_expandedTasks.insert(taskId);
    // Rebuilds all cards, so running times are also counted to the present moment again.
    m_cards->setRows(taskRows());
}

QList<QVariantMap> CollabPanelTasks::taskRows() const
{
    QList<QVariantMap> rows;
    for (const CollabSubTask &task : m_subtasks)
        rows << taskRow(task);
    return rows;
}

QVariantMap CollabPanelTasks::taskRow(const CollabSubTask &task) const
{
    // An agent id wins over a role, and the name below follows the same order: agent "a" with role
    // "b" gives "a", role "b" alone gives "main/b", and neither gives "main".
    const AgentKind kind = task.agentId ? AgentKind::Agent : task.role ? AgentKind::Role : AgentKind::Main;
    const QString agentName = task.agentId ? *task.agentId
        : task.role                       ? QStringLiteral("main/") + *task.role
                                          : QStringLiteral("main");
    // The reason is shown only for a failed task, even if the status of another carries one.
    const bool failed = task.status.kind == CollabTaskStatus::Kind::failed;
    // The keys here and in addProgress() must match the role names listed in the constructor, or
    // the role finds no value. hasResult tells an empty result from none, since both give an empty
    // text.
    QVariantMap row{
        {CollabPanelRowsModel::keyName, QString::number(task.id)},
        {QStringLiteral("taskId"), int(task.id)},
        {QStringLiteral("title"), QStringLiteral("#%1 %2").arg(task.id).arg(task.title)},
        {QStringLiteral("status"), int(taskStatus(task.status.kind))},
        {QStringLiteral("agentKind"), int(kind)},
        {QStringLiteral("agentName"), agentName},
        {QStringLiteral("needsRecruit"), task.needsRecruit},
        {QStringLiteral("elapsedText"), task.elapsedTime ? DurationFormat::seconds(*task.elapsedTime, 1) : QString()},
        {QStringLiteral("hasResult"), task.result.has_value()},
        {QStringLiteral("result"), task.result.value_or(QString())},
        {QStringLiteral("dependsText"),
         task.dependsOn.isEmpty()
             ? QString()
             : I18n::format(QStringLiteral("collab.task.dependsOn"), std::nullopt, {dependencyList(task.dependsOn)})},
        {QStringLiteral("errorText"),
         failed ? I18n::format(QStringLiteral("collab.task.error"), std::nullopt, {task.status.reason}) : QString()},
        {QStringLiteral("isExpanded"), m_expandedTasks.contains(task.id)},
    };
    addProgress(row, task);
    return row;
}

void CollabPanelTasks::addProgress(QVariantMap &row, const CollabSubTask &task) const
{
    // Read once, so that the display text, the running time and staleness all refer to the same
    // moment.
    const QDateTime now = m_clock();
    const auto entry = m_taskProgress.constFind(task.id);
    const bool hasEntry = entry != m_taskProgress.cend();
    const std::optional<QString> display = hasEntry ? entry->displayText(now) : std::nullopt;
    // Progress needs all three: a task in progress, an entry for it and a text that is not empty.
    // An entry left over from a finished task is therefore not shown.
    const bool shows = task.status.kind == CollabTaskStatus::Kind::inProgress && display && !display->isEmpty();
    row.insert(QStringLiteral("showsProgress"), shows);
    // The roles are filled even with nothing to show, so that bindings get a value of the expected
    // type instead of an undefined one.
    if (!shows) {
        row.insert(QStringLiteral("isProcessAlive"), false);
        row.insert(QStringLiteral("linesText"), QString());
        row.insert(QStringLiteral("filesText"), QString());
        row.insert(QStringLiteral("runningText"), QString());
        row.insert(QStringLiteral("isStale"), false);
        row.insert(QStringLiteral("progressLines"), QStringList());
        row.insert(QStringLiteral("discoveredFiles"), QStringList());
        row.insert(QStringLiteral("showsAgentRunning"), false);
        return;
    }
    // Safe to dereference only after the return above: display has a value only if the entry was
    // found.
    const TaskProgressInfo &info = *entry;
    row.insert(QStringLiteral("isProcessAlive"), info.isProcessAlive);
    // No output yet gives an empty text rather than a count of zero.
    row.insert(QStringLiteral("linesText"),
               info.outputLineCount >= 1
                   ? I18n::formatCount(QStringLiteral("collab.process.lines"), std::nullopt, info.outputLineCount)
                   : QString());
    row.insert(QStringLiteral("filesText"),
               info.discoveredFiles.isEmpty() ? QString()
                                              : I18n::formatCount(QStringLiteral("collab.process.files"), std::nullopt,
                                                                  info.discoveredFiles.size()));
    // Milliseconds become fractional seconds: 90500 gives 90.5, which is then formatted.
    row.insert(QStringLiteral("runningText"),
               DurationFormat::seconds(double(info.startTime.msecsTo(now)) / 1000.0, 0));
    row.insert(QStringLiteral("isStale"), info.isStale(now));
    // Missing agent progress gives no lines, whereas a present but empty text gives one empty
    // line.
    row.insert(QStringLiteral("progressLines"),
               info.agentProgress ? lastLines(*info.agentProgress, progressLineLimit) : QStringList());
    row.insert(QStringLiteral("discoveredFiles"), info.discoveredFiles);
    // A stand-by for when there is nothing more exact to show: the process is alive but has
    // neither files nor agent progress. Progress that is present but empty already turns it off.
    row.insert(QStringLiteral("showsAgentRunning"),
               info.discoveredFiles.isEmpty() && !info.agentProgress && info.isProcessAlive);
}
