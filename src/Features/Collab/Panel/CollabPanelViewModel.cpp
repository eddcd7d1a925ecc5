#include "Features/Collab/Panel/CollabPanelViewModel.h"

#include "Features/Collab/Panel/CollabPanelRowsModel.h"
#include "Features/Collab/Panel/CollabSessionLabel.h"
#include "Features/Collab/Panel/CustomTimeout.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/I18n.h"

#include <algorithm>

namespace {

QString key(qint64 id)
{
    return QString::number(id);
}

CollabPanelViewModel::TaskStatus taskStatus(CollabTaskStatus::Kind kind)
{
    switch (kind) {
    case CollabTaskStatus::Kind::pending:
        return CollabPanelViewModel::TaskStatus::Pending;
    case CollabTaskStatus::Kind::inProgress:
        return CollabPanelViewModel::TaskStatus::InProgress;
    case CollabTaskStatus::Kind::completed:
        return CollabPanelViewModel::TaskStatus::Completed;
    case CollabTaskStatus::Kind::skipped:
        return CollabPanelViewModel::TaskStatus::Skipped;
    case CollabTaskStatus::Kind::failed:
        break;
    }
    return CollabPanelViewModel::TaskStatus::Failed;
}

QString phaseStatusKey(CollabPhase phase)
{
    switch (phase) {
    case CollabPhase::Clarifying:
        return QStringLiteral("collab.phase.understanding");
    case CollabPhase::Researching:
        return QStringLiteral("collab.phase.researching");
    case CollabPhase::Decomposing:
        return QStringLiteral("collab.phase.decomposing");
    case CollabPhase::AwaitingApproval:
        return QStringLiteral("collab.phase.awaitingApproval");
    case CollabPhase::Executing:
        return QStringLiteral("collab.phase.running");
    case CollabPhase::Verifying:
        return QStringLiteral("collab.phase.verifying");
    case CollabPhase::Summarizing:
        return QStringLiteral("collab.phase.summarizing");
    case CollabPhase::Completed:
        break;
    }
    return QStringLiteral("collab.phase.done");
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
    const QStringList lines = text.split(u'\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - limit));
}

} // namespace

CollabPanelViewModel::CollabPanelViewModel(CollabPanelOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_history(new CollabPanelRowsModel({"sessionId", "taskDescription", "createdText", "subtasksText", "phase",
                                          "menuLabel", "isUnreadable"},
                                         this))
    , m_clarifyLines(new CollabPanelRowsModel({"isCommander", "content"}, this))
    , m_researchStages(new CollabPanelRowsModel({"text", "status"}, this))
    , m_decomposeStages(new CollabPanelRowsModel({"text", "status"}, this))
    , m_recruitEntries(new CollabPanelRowsModel({"agentKey", "status"}, this))
    , m_tasks(new CollabPanelRowsModel({"taskId", "title", "status", "agentKind", "agentName", "needsRecruit",
                                        "elapsedText", "hasResult", "result", "dependsText", "errorText",
                                        "isExpanded", "showsProgress", "isProcessAlive", "linesText", "filesText",
                                        "runningText", "isStale", "progressLines", "discoveredFiles",
                                        "showsAgentRunning"},
                                       this))
{
}

void CollabPanelViewModel::follow(CollabViewModel *engine)
{
    if (m_engine == engine && m_hasEngine == (engine != nullptr))
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_engineConnections))
        disconnect(connection);
    m_engineConnections.clear();
    m_engine = engine;
    if (!engine) {
        m_hasEngine = false;
        m_state = {};
        m_actions = {};
        refreshRows();
        Q_EMIT stateChanged();
        return;
    }
    for (auto signal : {&CollabViewModel::sessionChanged, &CollabViewModel::isRunningChanged,
                        &CollabViewModel::phaseChanged, &CollabViewModel::clarifyHistoryChanged,
                        &CollabViewModel::taskProgressChanged, &CollabViewModel::stagesChanged,
                        &CollabViewModel::recruitEntriesChanged, &CollabViewModel::sessionHistoryChanged,
                        &CollabViewModel::configChanged})
        m_engineConnections << connect(engine, signal, this, &CollabPanelViewModel::refreshFromEngine);
    m_engineConnections << connect(engine, &QObject::destroyed, this, [this] { follow(nullptr); });
    refreshFromEngine();
}

void CollabPanelViewModel::refreshFromEngine()
{
    if (m_engine)
        present(CollabPanelState::of(*m_engine), CollabPanelActions::of(m_engine));
}

void CollabPanelViewModel::present(const CollabPanelState &state, const CollabPanelActions &actions)
{
    m_hasEngine = true;
    m_state = state;
    m_actions = actions;
    refreshRows();
    Q_EMIT stateChanged();
}

void CollabPanelViewModel::refreshRows()
{
    m_history->setRows(historyRows());
    m_clarifyLines->setRows(clarifyRows());
    m_researchStages->setRows(stageRows(m_state.researchStages));
    m_decomposeStages->setRows(stageRows(m_state.decomposeStages));
    m_recruitEntries->setRows(recruitRows());
    m_tasks->setRows(taskRows());
}

QString CollabPanelViewModel::phaseStatusText() const
{
    return I18n::t(phaseStatusKey(m_state.phase));
}

QString CollabPanelViewModel::taskDescription() const
{
    return m_state.session ? m_state.session->taskDescription : QString();
}

QString CollabPanelViewModel::summary() const
{
    return m_state.session ? m_state.session->summary : QString();
}

bool CollabPanelViewModel::showsProgressLabel() const
{
    switch (m_state.phase) {
    case CollabPhase::Executing:
    case CollabPhase::Verifying:
    case CollabPhase::Summarizing:
    case CollabPhase::Completed:
        return true;
    case CollabPhase::Clarifying:
    case CollabPhase::Researching:
    case CollabPhase::Decomposing:
    case CollabPhase::AwaitingApproval:
        break;
    }
    return false;
}

QString CollabPanelViewModel::progressLabel() const
{
    return I18n::format(QStringLiteral("collab.progress.label"), std::nullopt, {m_state.progressText});
}

QString CollabPanelViewModel::currentMenuLabel() const
{
    return m_state.session ? CollabSessionLabel::sessionMenuLabel(*m_state.session, true) : QString();
}

bool CollabPanelViewModel::showsClarifyActivity() const
{
    return m_state.phase == CollabPhase::Clarifying && m_state.isRunning;
}

bool CollabPanelViewModel::showsAnswerHint() const
{
    return m_state.phase == CollabPhase::Clarifying && !m_state.isRunning;
}

QString CollabPanelViewModel::requirementsText() const
{
    if (m_state.phase == CollabPhase::Clarifying || !m_state.session)
        return {};
    const QString &context = m_state.session->taskContext;
    // A hand-edited negative limit shows nothing rather than everything.
    const qsizetype limit = std::max(0, m_state.config.taskContextDisplayLimit);
    if (context.size() <= limit)
        return context;
    return context.left(limit) + QStringLiteral("...");
}

bool CollabPanelViewModel::recruitBusy() const
{
    return std::any_of(m_state.recruitEntries.cbegin(), m_state.recruitEntries.cend(), [](const RecruitEntry &entry) {
        return entry.status == RecruitEntry::Status::pending || entry.status == RecruitEntry::Status::recruiting;
    });
}

int CollabPanelViewModel::recruitCount() const
{
    if (!m_state.session)
        return 0;
    const QList<CollabSubTask> &subtasks = m_state.session->subtasks;
    return int(std::count_if(subtasks.cbegin(), subtasks.cend(),
                             [](const CollabSubTask &task) { return task.needsRecruit; }));
}

QString CollabPanelViewModel::finalResult() const
{
    return hasFinalResult() ? *m_state.session->finalResult : QString();
}

QString CollabPanelViewModel::timeoutHelpText() const
{
    return I18n::format(QStringLiteral("collab.settings.timeoutHelp"), std::nullopt,
                        {m_state.config.timeoutDisplay()});
}

void CollabPanelViewModel::setCustomTimeoutHours(const QString &text)
{
    if (m_customTimeoutHours == text)
        return;
    m_customTimeoutHours = text;
    Q_EMIT customTimeoutHoursChanged();
}

bool CollabPanelViewModel::customTimeoutValid() const
{
    return CustomTimeout::seconds(m_customTimeoutHours).has_value();
}

void CollabPanelViewModel::setShowConfigPopover(bool show)
{
    if (m_showConfigPopover == show)
        return;
    m_showConfigPopover = show;
    Q_EMIT showConfigPopoverChanged();
}

void CollabPanelViewModel::switchToSession(const QString &sessionId)
{
    for (const CollabSession &session : std::as_const(m_state.sessionHistory)) {
        if (session.id == sessionId && m_actions.switchToSession) {
            m_actions.switchToSession(session);
            return;
        }
    }
}

void CollabPanelViewModel::confirmAndExecute()
{
    if (canConfirm() && m_actions.confirmAndExecute)
        m_actions.confirmAndExecute();
}

void CollabPanelViewModel::continueDiscussion()
{
    if (m_actions.setPhase)
        m_actions.setPhase(CollabPhase::Clarifying);
}

void CollabPanelViewModel::cancelAll()
{
    if (m_actions.cancelAll)
        m_actions.cancelAll();
}

void CollabPanelViewModel::changeConfig(const std::function<void(CommanderConfig &config)> &change)
{
    CommanderConfig config = m_state.config;
    change(config);
    if (m_actions.setConfig)
        m_actions.setConfig(config);
}

void CollabPanelViewModel::chooseAgentTimeout(int seconds)
{
    changeConfig([seconds](CommanderConfig &config) { config.agentTimeout = seconds; });
    setCustomTimeoutHours({});
}

void CollabPanelViewModel::chooseMaxConcurrency(int count)
{
    changeConfig([count](CommanderConfig &config) { config.maxConcurrency = count; });
}

void CollabPanelViewModel::chooseProgressHistoryLimit(int characters)
{
    changeConfig([characters](CommanderConfig &config) { config.progressHistoryLimit = characters; });
}

void CollabPanelViewModel::applyCustomTimeout()
{
    const std::optional<int> seconds = CustomTimeout::seconds(m_customTimeoutHours);
    if (!seconds)
        return;
    changeConfig([seconds](CommanderConfig &config) { config.agentTimeout = *seconds; });
}

void CollabPanelViewModel::prefillCustomTimeout()
{
    if (const std::optional<QString> hours = CustomTimeout::prefill(m_state.config.agentTimeout))
        setCustomTimeoutHours(*hours);
}

void CollabPanelViewModel::resetConfig()
{
    changeConfig([](CommanderConfig &config) { config = CommanderConfig(); });
    setCustomTimeoutHours({});
}

void CollabPanelViewModel::saveConfig()
{
    applyCustomTimeout();
    changeConfig([](CommanderConfig &) {});
    setShowConfigPopover(false);
}

void CollabPanelViewModel::retryTask(qint64 taskId)
{
    if (m_actions.retryTask)
        m_actions.retryTask(taskId);
}

void CollabPanelViewModel::forceCompleteTask(qint64 taskId)
{
    if (m_actions.forceCompleteTask)
        m_actions.forceCompleteTask(taskId);
}

void CollabPanelViewModel::skipTask(qint64 taskId)
{
    if (m_actions.skipTask)
        m_actions.skipTask(taskId);
}

void CollabPanelViewModel::toggleTaskExpanded(qint64 taskId)
{
    if (!m_expandedTasks.remove(taskId))
        m_expandedTasks.insert(taskId);
    m_tasks->setRows(taskRows());
}

void CollabPanelViewModel::collapse()
{
    if (m_operations.collapse)
        m_operations.collapse();
}

void CollabPanelViewModel::close()
{
    if (m_operations.close)
        m_operations.close();
}

QList<QVariantMap> CollabPanelViewModel::historyRows() const
{
    QList<QVariantMap> rows;
    for (const CollabSession &session : m_state.sessionHistory) {
        const auto completed = std::count_if(session.subtasks.cbegin(), session.subtasks.cend(), [](const auto &task) {
            return task.status.kind == CollabTaskStatus::Kind::completed;
        });
        const QString subtasksText = session.subtasks.isEmpty()
            ? QString()
            : I18n::format(QStringLiteral("collab.history.subtasks"), std::nullopt,
                           {qint64(completed), qint64(session.subtasks.size())});
        rows << QVariantMap{{CollabPanelRowsModel::keyName, session.id},
                            {QStringLiteral("sessionId"), session.id},
                            {QStringLiteral("taskDescription"), session.taskDescription},
                            {QStringLiteral("createdText"), CollabSessionLabel::createdText(session.createdAt)},
                            {QStringLiteral("subtasksText"), subtasksText},
                            {QStringLiteral("phase"), int(session.phase)},
                            {QStringLiteral("menuLabel"), CollabSessionLabel::sessionMenuLabel(session, false)},
                            {QStringLiteral("isUnreadable"), false}};
    }
    for (const UnreadableSessionFile &file : m_state.unreadableSessions) {
        const QString text = I18n::format(QStringLiteral("collab.history.unreadable"), std::nullopt, {file.fileName});
        rows << QVariantMap{{CollabPanelRowsModel::keyName, file.fileName},
                            {QStringLiteral("sessionId"), QString()},
                            {QStringLiteral("taskDescription"), text},
                            {QStringLiteral("createdText"), QString()},
                            {QStringLiteral("subtasksText"), QString()},
                            {QStringLiteral("phase"), int(CollabPhase::Clarifying)},
                            {QStringLiteral("menuLabel"), text},
                            {QStringLiteral("isUnreadable"), true}};
    }
    return rows;
}

QList<QVariantMap> CollabPanelViewModel::clarifyRows() const
{
    QList<QVariantMap> rows;
    for (const ClarifyEntry &entry : m_state.clarifyHistory)
        rows << QVariantMap{{CollabPanelRowsModel::keyName, key(entry.id)},
                            {QStringLiteral("isCommander"), entry.role == QStringLiteral("commander")},
                            {QStringLiteral("content"), entry.content}};
    return rows;
}

QList<QVariantMap> CollabPanelViewModel::stageRows(const QList<DecomposeStage> &stages)
{
    QList<QVariantMap> rows;
    for (const DecomposeStage &stage : stages)
        rows << QVariantMap{{CollabPanelRowsModel::keyName, key(stage.id)},
                            {QStringLiteral("text"), stage.text},
                            {QStringLiteral("status"), int(stage.status)}};
    return rows;
}

QList<QVariantMap> CollabPanelViewModel::recruitRows() const
{
    QList<QVariantMap> rows;
    for (const RecruitEntry &entry : m_state.recruitEntries)
        rows << QVariantMap{{CollabPanelRowsModel::keyName, entry.id},
                            {QStringLiteral("agentKey"), entry.id},
                            {QStringLiteral("status"), int(entry.status)}};
    return rows;
}

QList<QVariantMap> CollabPanelViewModel::taskRows() const
{
    QList<QVariantMap> rows;
    if (!m_state.session)
        return rows;
    for (const CollabSubTask &task : m_state.session->subtasks)
        rows << taskRow(task);
    return rows;
}

QVariantMap CollabPanelViewModel::taskRow(const CollabSubTask &task) const
{
    const AgentKind kind = task.agentId ? AgentKind::Agent : task.role ? AgentKind::Role : AgentKind::Main;
    const QString agentName = task.agentId ? *task.agentId
        : task.role                       ? QStringLiteral("main/") + *task.role
                                          : QStringLiteral("main");
    const bool failed = task.status.kind == CollabTaskStatus::Kind::failed;
    QVariantMap row{
        {CollabPanelRowsModel::keyName, key(task.id)},
        {QStringLiteral("taskId"), int(task.id)},
        {QStringLiteral("title"), QStringLiteral("#%1 %2").arg(task.id).arg(task.title)},
        {QStringLiteral("status"), int(taskStatus(task.status.kind))},
        {QStringLiteral("agentKind"), int(kind)},
        {QStringLiteral("agentName"), agentName},
        {QStringLiteral("needsRecruit"), task.needsRecruit},
        {QStringLiteral("elapsedText"), task.elapsedTime ? QString::asprintf("%.1fs", *task.elapsedTime) : QString()},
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

void CollabPanelViewModel::addProgress(QVariantMap &row, const CollabSubTask &task) const
{
    const QDateTime now = m_clock();
    const auto entry = m_state.taskProgress.constFind(task.id);
    const bool hasEntry = entry != m_state.taskProgress.cend();
    const std::optional<QString> display = hasEntry ? entry->displayText(now) : std::nullopt;
    const bool shows = task.status.kind == CollabTaskStatus::Kind::inProgress && display && !display->isEmpty();
    row.insert(QStringLiteral("showsProgress"), shows);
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
    const TaskProgressInfo &info = *entry;
    row.insert(QStringLiteral("isProcessAlive"), info.isProcessAlive);
    row.insert(QStringLiteral("linesText"),
               info.outputLineCount >= 1
                   ? I18n::formatCount(QStringLiteral("collab.process.lines"), std::nullopt, info.outputLineCount)
                   : QString());
    row.insert(QStringLiteral("filesText"),
               info.discoveredFiles.isEmpty() ? QString()
                                              : I18n::formatCount(QStringLiteral("collab.process.files"), std::nullopt,
                                                                  info.discoveredFiles.size()));
    row.insert(QStringLiteral("runningText"),
               QString::asprintf("%.0fs", double(info.startTime.msecsTo(now)) / 1000.0));
    row.insert(QStringLiteral("isStale"), info.isStale(now));
    row.insert(QStringLiteral("progressLines"),
               info.agentProgress ? lastLines(*info.agentProgress, progressLineLimit) : QStringList());
    row.insert(QStringLiteral("discoveredFiles"), info.discoveredFiles);
    row.insert(QStringLiteral("showsAgentRunning"),
               info.discoveredFiles.isEmpty() && !info.agentProgress && info.isProcessAlive);
}
