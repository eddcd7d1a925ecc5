#pragma once

#include "Features/Chat/Composer/CollabRoutingSource.h"
#include "Features/Collab/Commander/CommanderConfig.h"
#include "Features/Collab/Models/ClarifyDialogueEntry.h"
#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/DecomposeStage.h"
#include "Features/Collab/Models/RecruitEntry.h"
#include "Features/Collab/Models/SubtaskResult.h"
#include "Features/Collab/Models/TaskProgressInfo.h"
#include "Features/Collab/Models/UnreadableSessionFile.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/Services/Deliverables.h"
#include "Features/Collab/ViewModels/CollabOperations.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class DesignSystemManager;
class ProgressMonitor;
struct CommanderActionResponse;

// The commander-led collaboration: the current collaboration, written through
// to its "session.json" on every change, the live state the collaboration
// panel shows, the earlier collaborations on disk and the commander settings.
// Main thread only; every agent turn runs through the host's command runner.
class CollabViewModel : public QObject, public CollabRoutingSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the dashboard")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(CollabPhases::CollabPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY sessionChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY sessionChanged)

public:
    static inline const QString collabFolderPrefix = QStringLiteral("collab-");
    static inline const QString commanderId = QStringLiteral("commander");
    static inline const QString promptFilePrefix = QStringLiteral("quorvex_collab_");
    // The stage checklists, in the app's language.
    static QStringList decomposeStageLabels();
    static QStringList researchStageLabels();

    // Waits that tests shorten: every staged delay is multiplied by the scale.
    struct Timings
    {
        double stagedDelayScale = 1.0;
        // The scheduler's pause before it ends, and after every wave.
        std::chrono::milliseconds idlePause{100};
        std::chrono::milliseconds wavePause{500};
        std::chrono::milliseconds monitorInterval{3000};
        // The time the progress monitor and the sub-task turns stamp.
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };

    // One timed text of a staged sequence; delays add up.
    struct StagedMessage
    {
        double delaySeconds = 0;
        QString text;
    };

    explicit CollabViewModel(CollabOperations operations, QObject *parent = nullptr);

    void setTimings(const Timings &timings) { m_timings = timings; }

    const std::optional<CollabSession> &session() const { return m_session; }
    bool hasSession() const { return m_session.has_value(); }
    // Replaces the current collaboration and writes it through.
    void setSession(const std::optional<CollabSession> &session);
    // Changes the current collaboration in place and writes it through; nothing without one.
    template <typename Change>
    void updateSession(Change change)
    {
        if (!m_session)
            return;
        change(*m_session);
        sessionDidChange();
    }

    bool isRunning() const override { return m_isRunning; }
    void setIsRunning(bool running);
    CollabPhase phase() const { return m_phase; }
    // Also the current collaboration's phase, written through with it.
    void setPhase(CollabPhase phase);

    const QList<ClarifyEntry> &clarifyHistory() const { return m_clarifyHistory; }
    // Copied line by line into the collaboration's dialogue.
    void setClarifyHistory(const QList<ClarifyEntry> &history);
    qint64 clarifyHistoryNextId() const { return m_clarifyHistoryNextId; }

    bool isCancelled() const { return m_isCancelled; }
    const QString &decomposingOutput() const { return m_decomposingOutput; }
    const QString &researchOutput() const { return m_researchOutput; }
    const std::optional<QString> &prefetchedClarifyOutput() const { return m_prefetchedClarifyOutput; }
    const QHash<qint64, TaskProgressInfo> &taskProgress() const { return m_taskProgress; }
    const QList<DecomposeStage> &researchStages() const { return m_researchStages; }
    const QList<DecomposeStage> &decomposeStages() const { return m_decomposeStages; }
    const QList<RecruitEntry> &recruitEntries() const { return m_recruitEntries; }
    const QList<CollabSession> &sessionHistory() const { return m_sessionHistory; }
    // Collaboration folders whose "session.json" could not be read, by name.
    const QList<UnreadableSessionFile> &unreadableSessions() const { return m_unreadableSessions; }

    const CommanderConfig &config() const { return m_config; }
    // Publishes and saves the settings.
    void setConfig(const CommanderConfig &config);
    const QString &commanderPersona() const { return m_commanderPersona; }

    int completedCount() const;
    QString progressText() const;

    // Earlier collaborations on disk, newest first, without the current one.
    void loadSessionHistory();
    // Blocks until every "session.json" handed to the writer is on disk.
    void waitForSessionWrites();
    // Makes an earlier collaboration current; never resumes its work.
    void switchToSession(const CollabSession &session);

    // The phases, as the chat routes commander messages to them.
    // The direct answer to a plain question, or none when a collaboration is to start.
    QCoro::Task<std::optional<QString>> checkIntent(QString text);
    QCoro::Task<> startCollab(QString task);
    QCoro::Task<> handleClarifyResponse(QString text);
    QCoro::Task<> confirmAndExecute();
    // The commander's answer to a message typed during a run, or none; an
    // action it names is started, not awaited (cancelling happens at once).
    QCoro::Task<std::optional<QString>> handleUserMessage(QString text) override;
    // The collaboration's state as the commander reads it.
    QString buildStatusContext() const;
    // Installs a catalogue agent by its slug; false when the catalogue lacks
    // it or the core did not add it.
    QCoro::Task<bool> recruitMarketplaceAgent(QString agentId, std::optional<QString> taskContext);
    // The collaboration folder with "context.md", "plan.json" and one folder
    // with "artifacts" per sub-task; existing task folders keep their files.
    void prepareCollabFolder(const CollabSession &session);
    // One sub-task as one agent turn in its folder, judged by the files it left.
    QCoro::Task<SubtaskResult> executeOneSubtask(CollabSubTask task);
    // One look of the progress monitor at the running sub-tasks of a
    // collaboration; the folders are read on a worker. A call while a look is
    // still out does nothing.
    QCoro::Task<> refreshTaskProgress(QString collabId);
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
    // Stops starting work: pending and running sub-tasks become skipped.
    // Turns already running are not stopped; their results still arrive.
    void cancelAll();

    // The installed and the catalogue agents as the commander prompts list them.
    QString buildAgentDescriptions() const;
    // Timed texts in the commander chat while a turn runs, optionally moving a
    // stage list; a new sequence ends the one before it.
    void startStagedMessages(const QList<StagedMessage> &messages, bool updateDecomposeStages,
                             bool updateResearchStages);
    void cancelStagedMessages();

    // Restores the commander's workspace files and registers the agent.
    void ensureCommanderAgent();
    // One turn of an agent; the core's limit is `timeoutOverride` or the
    // configured agentTimeout, and the wait 30 s more.
    QCoro::Task<std::optional<QString>> runAgentCommand(QString agentId, QString sessionId, QString message,
                                                        std::optional<QString> workingDirectory,
                                                        std::optional<QString> channel,
                                                        std::optional<int> timeoutOverride = std::nullopt);
    // A message of the commander in the chat.
    void postCommanderMessage(const QString &text);

    static QString commanderWorkspacePath();
    static QString collabDirPath(const QString &sessionId);
    // "task-<id>-<title, 20 characters>-<agent, role or main>", with path
    // separators and colons in the title and the suffix made "-".
    static QString taskDirName(const CollabSubTask &task);
    // The sub-task's folder in a collaboration's folder; none when a name
    // would lead outside it.
    static std::optional<QString> taskFolderPath(const QString &sessionId, const CollabSubTask &task);
    // The sub-task's folder inside the current collaboration's folder; none
    // without that sub-task, or when its name would lead outside the folder.
    std::optional<QString> taskDirPath(qint64 taskId) const;

    std::optional<ChatSubmissionRules::CollabSnapshot> routingSnapshot() const override;

Q_SIGNALS:
    void sessionChanged();
    void isRunningChanged();
    void phaseChanged();
    void clarifyHistoryChanged();
    void taskProgressChanged();
    void stagesChanged();
    void recruitEntriesChanged();
    void sessionHistoryChanged();
    void configChanged();
    void outputsChanged();

private:
    void sessionDidChange();
    // One plain component: no separator, not "." or "..".
    static bool isUsableFolderName(const QString &name);
    void persistSession();
    // A new collaboration id: the start time, with "-2", "-3"… when that
    // folder exists already.
    QString newSessionId(const QDateTime &now) const;
    // Phase work checks after every await that its collaboration is still the current one.
    bool isCurrent(quint64 generation) const { return m_generation == generation; }
    // Only the published state: the record that was current keeps what it stored.
    void resetForNewCollaboration();
    static QList<StagedMessage> clarifyStagedMessages();
    void appendClarifyEntry(const QString &role, const QString &content);
    qsizetype userAnswerCount() const;
    void askFallbackQuestion();
    void waitForUser(const QString &commanderText);
    void setTaskContextToDescriptionIfEmpty();
    void setTaskContext(const QString &context);
    QString laterClarifyPrompt(const QString &reply) const;
    QString researchPrompt() const;
    QString decomposePrompt() const;
    void failDecomposition(const std::optional<QString> &output);
    QCoro::Task<> handleClarifyResult(std::optional<QString> output, quint64 generation);
    QCoro::Task<> runResearchThenDecompose(quint64 generation);
    QCoro::Task<> decompose(quint64 generation);
    QCoro::Task<> playStagedMessages(quint64 run, QList<StagedMessage> messages, bool updateDecomposeStages,
                                     bool updateResearchStages);
    void advanceStages(QList<DecomposeStage> &stages, qsizetype reached);
    QCoro::Task<> assembleTeam();
    void setRecruitEntries(const QList<RecruitEntry> &entries);
    // By id, so a list emptied meanwhile is left alone.
    void setRecruitStatus(const QString &agentId, RecruitEntry::Status status);
    QCoro::Task<> executeSubtasks();
    bool isSchedulerRunning() const { return m_schedulerGeneration == m_generation; }
    // The one scheduler of the collaboration runs what is pending, or it closes it.
    QCoro::Task<> resumeExecutionIfNeeded();
    // Whether the action may run the sub-task again: never while it runs.
    bool canRestart(qint64 taskId) const;
    void archiveAndCleanTaskProgress(qint64 taskId);
    void resetDownstreamTasks(qint64 taskId, CollabSession &session);
    void removeTaskProgress(qint64 taskId);
    void carryOut(const CommanderActionResponse &response);
    // The sub-task's "progress.md", else its live progress line.
    std::optional<QString> taskProgressText(qint64 taskId) const;
    QCoro::Task<> restartWith(qint64 taskId, std::function<void(CollabSubTask &task)> change);
    QCoro::Task<> runAndApplySubtask(CollabSubTask task, quint64 generation);
    void applySubtaskResult(const SubtaskResult &result);
    QCoro::Task<> runVerifyPhase();
    // The report into `finalResult`, the products into "deliverables", the
    // closing messages, then phase completed.
    QCoro::Task<> finalizeSummaryAndDeliver();
    QCoro::Task<> summarizeResults();
    QCoro::Task<> generateDeliverablesReadme(QString deliverablesDir, QList<Deliverables::Entry> entries);
    static ClosingPrompts::TaskFolderOf taskFolderOf(const QString &sessionId);
    QSet<QString> installedAgentIds() const;
    QList<MarketplaceAgent> marketplaceAgents() const;
    DesignSystemManager *designLibrary();
    QDateTime now() const { return m_timings.clock(); }
    void completeAllResearchStages();
    void completeAllDecomposeStages();

    CollabOperations m_operations;
    Timings m_timings;
    std::optional<CollabSession> m_session;
    quint64 m_generation = 0;
    quint64 m_stagedRun = 0;
    bool m_isCancelled = false;
    QString m_decomposingOutput;
    QString m_researchOutput;
    std::optional<QString> m_prefetchedClarifyOutput;
    bool m_isRunning = false;
    CollabPhase m_phase = CollabPhase::Clarifying;
    QList<ClarifyEntry> m_clarifyHistory;
    qint64 m_clarifyHistoryNextId = 0;
    QHash<qint64, TaskProgressInfo> m_taskProgress;
    QList<DecomposeStage> m_researchStages;
    QList<DecomposeStage> m_decomposeStages;
    QList<RecruitEntry> m_recruitEntries;
    QList<CollabSession> m_sessionHistory;
    QList<UnreadableSessionFile> m_unreadableSessions;
    CommanderConfig m_config;
    QString m_commanderPersona;
    DesignSystemManager *m_designLibrary = nullptr;
    // The generation whose scheduler runs now, if any; an action that finds
    // it running wakes it instead of starting a second one.
    std::optional<quint64> m_schedulerGeneration;
    // The running scheduler's watch over its sub-task folders.
    QPointer<ProgressMonitor> m_progressMonitor;
    bool m_progressLookRunning = false;
    bool m_schedulerWake = false;
    // Writes "session.json" off the main thread, one at a time in the order
    // handed in, so the last state of a collaboration always lands last.
    // Last, so it drains before anything else goes.
    QThreadPool m_sessionWriter;
};
