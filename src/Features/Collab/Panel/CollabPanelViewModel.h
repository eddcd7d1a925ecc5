#pragma once

#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Panel/CollabPanelActions.h"
#include "Features/Collab/Panel/CollabPanelOperations.h"
#include "Features/Collab/Panel/CollabPanelState.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CollabPanelHistory;
class CollabPanelPlanning;
class CollabPanelSettings;
class CollabPanelTasks;
class CollabViewModel;
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelHistory.h")
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelPlanning.h")
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelSettings.h")
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelTasks.h")

// The collaboration panel: the engine's state as its header shows it, and
// the panel's parts (history, planning, task cards, settings), each telling
// its own changes. Owned by the app, so what the user typed and opened
// survives a change of language.
class CollabPanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app")
    Q_PROPERTY(bool hasEngine READ hasEngine NOTIFY stateChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY stateChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY stateChanged)
    // Left in a phase of work that nothing does any more: it can be resumed or cancelled.
    Q_PROPERTY(bool isInterrupted READ isInterrupted NOTIFY stateChanged)
    Q_PROPERTY(CollabPhases::CollabPhase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString phaseStatusText READ phaseStatusText NOTIFY stateChanged)
    Q_PROPERTY(QString taskDescription READ taskDescription NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    Q_PROPERTY(bool showsProgressLabel READ showsProgressLabel NOTIFY stateChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY stateChanged)
    // "2/5": completed and all sub-tasks.
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(bool hasFinalResult READ hasFinalResult NOTIFY stateChanged)
    Q_PROPERTY(QString finalResult READ finalResult NOTIFY stateChanged)
    Q_PROPERTY(bool canCollapse READ canCollapse CONSTANT)
    Q_PROPERTY(bool canClose READ canClose CONSTANT)
    Q_PROPERTY(CollabPanelHistory *history READ history CONSTANT)
    Q_PROPERTY(CollabPanelPlanning *planning READ planning CONSTANT)
    Q_PROPERTY(CollabPanelTasks *tasks READ tasks CONSTANT)
    Q_PROPERTY(CollabPanelSettings *settings READ settings CONSTANT)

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

    explicit CollabPanelViewModel(CollabPanelOperations operations, QObject *parent = nullptr);

    // Shows the engine and sends the controls to it; none shows the empty panel.
    void follow(CollabViewModel *engine);
    // Shows a state with the controls given; what `follow` does on each change.
    void present(const CollabPanelState &state, const CollabPanelActions &actions);

    bool hasEngine() const { return m_shown.hasEngine; }
    bool hasSession() const { return m_shown.hasSession; }
    bool isRunning() const { return m_shown.isRunning; }
    bool isInterrupted() const { return m_shown.isInterrupted; }
    CollabPhase phase() const { return m_shown.phase; }
    QString phaseStatusText() const;
    QString taskDescription() const { return m_shown.taskDescription; }
    QString summary() const { return m_shown.summary; }
    bool showsProgressLabel() const;
    QString progressLabel() const;
    QString progressText() const { return m_shown.progressText; }
    bool hasFinalResult() const { return m_shown.finalResult.has_value(); }
    QString finalResult() const { return m_shown.finalResult.value_or(QString()); }
    bool canCollapse() const { return bool(m_operations.collapse); }
    bool canClose() const { return bool(m_operations.close); }

    CollabPanelHistory *history() const { return m_history; }
    CollabPanelPlanning *planning() const { return m_planning; }
    CollabPanelTasks *tasks() const { return m_tasks; }
    CollabPanelSettings *settings() const { return m_settings; }

    Q_INVOKABLE void cancelAll();
    Q_INVOKABLE void resumeInterrupted();
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();

private:
    struct Shown
    {
        bool hasEngine = false;
        bool hasSession = false;
        bool isRunning = false;
        bool isInterrupted = false;
        CollabPhase phase = CollabPhase::Clarifying;
        QString taskDescription;
        QString summary;
        QString progressText;
        std::optional<QString> finalResult;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    void refreshFromEngine();
    void show(bool hasEngine, const CollabPanelState &state, const CollabPanelActions &actions);

    CollabPanelOperations m_operations;
    std::function<void()> m_cancelAll;
    std::function<void()> m_resumeInterrupted;
    Shown m_shown;
    QPointer<CollabViewModel> m_engine;
    QList<QMetaObject::Connection> m_engineConnections;
    CollabPanelHistory *m_history;
    CollabPanelPlanning *m_planning;
    CollabPanelTasks *m_tasks;
    CollabPanelSettings *m_settings;
};
