#pragma once

#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Panel/CollabPanelActions.h"
#include "Features/Collab/Panel/CollabPanelOperations.h"
#include "Features/Collab/Panel/CollabPanelState.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CollabPanelRowsModel;
class CollabViewModel;
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelRowsModel.h")

// The collaboration panel's state: the engine's state as the panel shows it,
// its lists as row models, the settings popover with its custom time-out
// text, and which task cards are open. Owned by the app, so what the user
// typed and opened survives a change of language.
class CollabPanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app")
    Q_PROPERTY(bool hasEngine READ hasEngine NOTIFY stateChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY stateChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY stateChanged)
    Q_PROPERTY(CollabPhases::CollabPhase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString phaseStatusText READ phaseStatusText NOTIFY stateChanged)
    Q_PROPERTY(QString taskDescription READ taskDescription NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    Q_PROPERTY(bool showsProgressLabel READ showsProgressLabel NOTIFY stateChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY stateChanged)
    // "2/5": completed and all sub-tasks.
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY stateChanged)
    Q_PROPERTY(QString currentMenuLabel READ currentMenuLabel NOTIFY stateChanged)
    Q_PROPERTY(bool showsClarifyActivity READ showsClarifyActivity NOTIFY stateChanged)
    Q_PROPERTY(bool showsAnswerHint READ showsAnswerHint NOTIFY stateChanged)
    Q_PROPERTY(QString requirementsText READ requirementsText NOTIFY stateChanged)
    Q_PROPERTY(bool recruitBusy READ recruitBusy NOTIFY stateChanged)
    Q_PROPERTY(int recruitCount READ recruitCount NOTIFY stateChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY stateChanged)
    Q_PROPERTY(bool hasFinalResult READ hasFinalResult NOTIFY stateChanged)
    Q_PROPERTY(QString finalResult READ finalResult NOTIFY stateChanged)
    Q_PROPERTY(int agentTimeout READ agentTimeout NOTIFY stateChanged)
    Q_PROPERTY(int maxConcurrency READ maxConcurrency NOTIFY stateChanged)
    Q_PROPERTY(int progressHistoryLimit READ progressHistoryLimit NOTIFY stateChanged)
    Q_PROPERTY(QString timeoutHelpText READ timeoutHelpText NOTIFY stateChanged)
    Q_PROPERTY(QString customTimeoutHours READ customTimeoutHours WRITE setCustomTimeoutHours NOTIFY
                   customTimeoutHoursChanged)
    Q_PROPERTY(bool customTimeoutValid READ customTimeoutValid NOTIFY customTimeoutHoursChanged)
    Q_PROPERTY(bool showConfigPopover READ showConfigPopover WRITE setShowConfigPopover NOTIFY
                   showConfigPopoverChanged)
    Q_PROPERTY(bool canCollapse READ canCollapse CONSTANT)
    Q_PROPERTY(bool canClose READ canClose CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *history READ history CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *clarifyLines READ clarifyLines CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *researchStages READ researchStages CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *decomposeStages READ decomposeStages CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *recruitEntries READ recruitEntries CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *tasks READ tasks CONSTANT)

public:
    enum class TaskStatus { Pending, InProgress, Completed, Skipped, Failed };
    Q_ENUM(TaskStatus)
    enum class StageStatus { Pending, InProgress, Completed };
    Q_ENUM(StageStatus)
    enum class RecruitStatus { Pending, Recruiting, Recruited, Ready, Failed };
    Q_ENUM(RecruitStatus)
    // Who works on a sub-task: an agent, the main agent in a role, or the main agent.
    enum class AgentKind { Agent, Role, Main };
    Q_ENUM(AgentKind)

    static constexpr int progressLineLimit = 6;

    explicit CollabPanelViewModel(CollabPanelOperations operations, QObject *parent = nullptr);

    // Shows the engine and sends the controls to it; none shows the empty panel.
    void follow(CollabViewModel *engine);
    // Shows a state with the controls given; what `follow` does on each change.
    void present(const CollabPanelState &state, const CollabPanelActions &actions);
    // The time the running seconds of the task cards are counted to.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    bool hasEngine() const { return m_hasEngine; }
    bool hasSession() const { return m_state.session.has_value(); }
    bool isRunning() const { return m_state.isRunning; }
    CollabPhase phase() const { return m_state.phase; }
    QString phaseStatusText() const;
    QString taskDescription() const;
    QString summary() const;
    bool showsProgressLabel() const;
    QString progressLabel() const;
    QString progressText() const { return m_state.progressText; }
    // Unreadable collaborations count: they are listed too.
    int historyCount() const { return int(m_state.sessionHistory.size() + m_state.unreadableSessions.size()); }
    QString currentMenuLabel() const;
    bool showsClarifyActivity() const;
    bool showsAnswerHint() const;
    // The gathered requirements, cut at the display limit; empty while not shown.
    QString requirementsText() const;
    bool recruitBusy() const;
    int recruitCount() const;
    // A plan that runs already cannot be started again.
    bool canConfirm() const { return !m_state.isRunning; }
    bool hasFinalResult() const { return m_state.session && m_state.session->finalResult.has_value(); }
    QString finalResult() const;
    int agentTimeout() const { return m_state.config.agentTimeout; }
    int maxConcurrency() const { return m_state.config.maxConcurrency; }
    int progressHistoryLimit() const { return m_state.config.progressHistoryLimit; }
    QString timeoutHelpText() const;
    QString customTimeoutHours() const { return m_customTimeoutHours; }
    void setCustomTimeoutHours(const QString &text);
    bool customTimeoutValid() const;
    bool showConfigPopover() const { return m_showConfigPopover; }
    void setShowConfigPopover(bool show);
    bool canCollapse() const { return bool(m_operations.collapse); }
    bool canClose() const { return bool(m_operations.close); }

    CollabPanelRowsModel *history() const { return m_history; }
    CollabPanelRowsModel *clarifyLines() const { return m_clarifyLines; }
    CollabPanelRowsModel *researchStages() const { return m_researchStages; }
    CollabPanelRowsModel *decomposeStages() const { return m_decomposeStages; }
    CollabPanelRowsModel *recruitEntries() const { return m_recruitEntries; }
    CollabPanelRowsModel *tasks() const { return m_tasks; }

    Q_INVOKABLE void switchToSession(const QString &sessionId);
    Q_INVOKABLE void confirmAndExecute();
    Q_INVOKABLE void continueDiscussion();
    Q_INVOKABLE void cancelAll();
    // A preset also empties the custom field.
    Q_INVOKABLE void chooseAgentTimeout(int seconds);
    Q_INVOKABLE void chooseMaxConcurrency(int count);
    Q_INVOKABLE void chooseProgressHistoryLimit(int characters);
    // Takes a valid custom entry as the time-out; leaves everything else alone.
    Q_INVOKABLE void applyCustomTimeout();
    // On opening the popover: a time-out no preset offers, in hours.
    Q_INVOKABLE void prefillCustomTimeout();
    Q_INVOKABLE void resetConfig();
    // The Save button: the custom entry, a save, and the popover closes.
    Q_INVOKABLE void saveConfig();
    Q_INVOKABLE void retryTask(qint64 taskId);
    Q_INVOKABLE void forceCompleteTask(qint64 taskId);
    Q_INVOKABLE void skipTask(qint64 taskId);
    Q_INVOKABLE void toggleTaskExpanded(qint64 taskId);
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();
    void customTimeoutHoursChanged();
    void showConfigPopoverChanged();

private:
    void refreshFromEngine();
    void refreshRows();
    void changeConfig(const std::function<void(CommanderConfig &config)> &change);
    QList<QVariantMap> historyRows() const;
    QList<QVariantMap> clarifyRows() const;
    static QList<QVariantMap> stageRows(const QList<DecomposeStage> &stages);
    QList<QVariantMap> recruitRows() const;
    QList<QVariantMap> taskRows() const;
    QVariantMap taskRow(const CollabSubTask &task) const;
    void addProgress(QVariantMap &row, const CollabSubTask &task) const;

    CollabPanelOperations m_operations;
    CollabPanelActions m_actions;
    CollabPanelState m_state;
    bool m_hasEngine = false;
    QPointer<CollabViewModel> m_engine;
    QList<QMetaObject::Connection> m_engineConnections;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QString m_customTimeoutHours;
    bool m_showConfigPopover = false;
    QSet<qint64> m_expandedTasks;
    CollabPanelRowsModel *m_history;
    CollabPanelRowsModel *m_clarifyLines;
    CollabPanelRowsModel *m_researchStages;
    CollabPanelRowsModel *m_decomposeStages;
    CollabPanelRowsModel *m_recruitEntries;
    CollabPanelRowsModel *m_tasks;
};
