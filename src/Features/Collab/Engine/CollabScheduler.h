#pragma once

#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/SubtaskResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CollabViewModel;
struct CommanderActionResponse;

// An approved plan at work: the agent team recruited, the shared context
// files, the sub-tasks run in waves under the completion protocol, and the
// user's and the commander's actions on single sub-tasks with what they set
// going. One scheduler runs per collaboration; an action that finds it
// running wakes it instead of starting a second.
class CollabScheduler : public QObject
{
    Q_OBJECT

public:
    explicit CollabScheduler(CollabViewModel &engine);

    // Recruits the catalogue agents the plan names; a failed one falls back to main.
    QCoro::Task<> assembleTeam();
    // The collaboration folder with "context.md", "plan.json" and one folder
    // with "artifacts" per sub-task; existing task folders keep their files.
    void prepareFolder(const CollabSession &session);
    // Runs what is pending, wave by wave, until nothing more can start.
    QCoro::Task<> run();
    // One sub-task as one agent turn in its folder, judged by the files it left.
    QCoro::Task<SubtaskResult> executeOneSubtask(CollabSubTask task);

    // The control actions on one sub-task of the current collaboration. Each
    // persists the change and lets the scheduler run what became pending, or
    // closes the collaboration when every sub-task has finished. Retry,
    // modify and reassign leave a running sub-task alone.
    QCoro::Task<> skipTask(qint64 taskId);
    // A missing result is taken from the sub-task's "output.md".
    QCoro::Task<> forceCompleteTask(qint64 taskId);
    // Archives the attempt into "progress-history.md" and resets its dependants.
    QCoro::Task<> retryTask(qint64 taskId);
    QCoro::Task<> modifyTask(qint64 taskId, QString newPrompt);
    // Recruits the agent from the catalogue first when it is not installed.
    QCoro::Task<> reassignTask(qint64 taskId, QString agentId);
    // An interrupted collaboration goes on: its failed sub-tasks run again
    // (archived and with their dependants reset, as a retry does), then
    // what is pending runs, or the collaboration is closed.
    QCoro::Task<> resumeInterrupted();
    // A sub-task action the commander named in its answer; started, not awaited.
    void carryOut(const CommanderActionResponse &response);

    // The sub-task's "progress.md", else its live progress line.
    std::optional<QString> progressText(qint64 taskId) const;

private:
    bool isRunning() const;
    QCoro::Task<> runAndApplySubtask(CollabSubTask task, quint64 generation);
    void applySubtaskResult(const SubtaskResult &result);
    // The one scheduler of the collaboration runs what is pending, or it closes it.
    QCoro::Task<> resumeIfNeeded();
    // Whether the action may run the sub-task again: never while it runs.
    bool canRestart(qint64 taskId) const;
    QCoro::Task<> restartWith(qint64 taskId, std::function<void(CollabSubTask &task)> change);
    void archiveAndCleanTaskProgress(qint64 taskId);
    void resetDownstreamTasks(qint64 taskId, CollabSession &session);
    void removeTaskProgress(qint64 taskId);

    CollabViewModel &m_engine;
    // The generation whose scheduler runs now, if any.
    std::optional<quint64> m_runningGeneration;
    bool m_wake = false;
};
