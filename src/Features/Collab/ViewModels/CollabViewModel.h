#pragma once

#include "Features/Chat/Composer/CollabRoutingSource.h"
#include "Features/Collab/Commander/CommanderConfig.h"
#include "Features/Collab/Models/ClarifyDialogueEntry.h"
#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/DecomposeStage.h"
#include "Features/Collab/Models/RecruitEntry.h"
#include "Features/Collab/Models/TaskProgressInfo.h"
#include "Features/Collab/Models/UnreadableSessionFile.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/ViewModels/CollabOperations.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class CollabDeliverables;
class CollabMonitor;
class CollabPlan;
class CollabScheduler;
class CollabVerification;
class DesignSystemManager;

// The commander-led collaboration: the current collaboration, written through
// to its "session.json" on every change, the live state the collaboration
// panel shows, the earlier collaborations on disk and the commander settings.
// Its work is done by its parts: the plan (intent, clarifying, research and
// decomposition), the scheduler (the sub-tasks in waves and the actions on
// them), the monitor of the running sub-tasks' folders, the verification and
// the deliverables. Main thread only; every agent turn runs through the
// host's command runner.
class CollabViewModel : public QObject, public CollabRoutingSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the dashboard")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isInterrupted READ isInterrupted NOTIFY isRunningChanged)
    Q_PROPERTY(CollabPhases::CollabPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY sessionChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY sessionChanged)

public:
    static inline const QString collabFolderPrefix = QStringLiteral("collab-");
    static inline const QString commanderId = QStringLiteral("commander");
    static inline const QString promptFilePrefix = QStringLiteral("quorvex_collab_");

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

    explicit CollabViewModel(CollabOperations operations, QObject *parent = nullptr);

    void setTimings(const Timings &timings) { m_timings = timings; }
    const Timings &timings() const { return m_timings; }
    QDateTime now() const { return m_timings.clock(); }

    CollabPlan *plan() const { return m_plan; }
    CollabScheduler *scheduler() const { return m_scheduler; }
    CollabMonitor *monitor() const { return m_monitor; }
    CollabVerification *verification() const { return m_verification; }
    CollabDeliverables *deliverables() const { return m_deliverables; }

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
    // Starting work again ends an interruption.
    void setIsRunning(bool running);
    // A collaboration opened in a phase of work that no turn of this engine
    // does any more (the app was closed or another collaboration was opened
    // meanwhile): it waits for `resumeInterrupted` or `cancelAll`.
    bool isInterrupted() const { return m_isInterrupted; }
    // The reason an interrupted sub-task shows as failed.
    static QString interruptedReason();
    CollabPhase phase() const { return m_phase; }
    // Also the current collaboration's phase, written through with it. Going
    // back from the plan to the discussion while idle ("Continue Discussion")
    // keeps the plan ready to start until the discussion goes on.
    void setPhase(CollabPhase phase);
    // The plan shown can start on an approval word: it waits for approval,
    // or the user went back to discuss it and has said nothing since.
    bool planAwaitsApproval() const;

    // Phase work checks after every await that its collaboration is still the current one.
    quint64 generation() const { return m_generation; }
    bool isCurrent(quint64 generation) const { return m_generation == generation; }
    // A new collaboration starts: a new generation, running, every list empty.
    // Only the published state: the record that was current keeps what it stored.
    void resetForNewCollaboration();
    bool isCancelled() const { return m_isCancelled; }

    const QList<ClarifyEntry> &clarifyHistory() const { return m_clarifyHistory; }
    // Copied line by line into the collaboration's dialogue.
    void setClarifyHistory(const QList<ClarifyEntry> &history);
    void appendClarifyEntry(const QString &role, const QString &content);
    qint64 clarifyHistoryNextId() const { return m_clarifyHistoryNextId; }

    const QHash<qint64, TaskProgressInfo> &taskProgress() const { return m_taskProgress; }
    // Changes the live progress; told on when the change says it changed something.
    void changeTaskProgress(const std::function<bool(QHash<qint64, TaskProgressInfo> &progress)> &change);
    const QList<DecomposeStage> &researchStages() const { return m_researchStages; }
    const QList<DecomposeStage> &decomposeStages() const { return m_decomposeStages; }
    void setResearchStages(const QList<DecomposeStage> &stages);
    void setDecomposeStages(const QList<DecomposeStage> &stages);
    const QList<RecruitEntry> &recruitEntries() const { return m_recruitEntries; }
    void setRecruitEntries(const QList<RecruitEntry> &entries);
    // By id, so a list emptied meanwhile is left alone.
    void setRecruitStatus(const QString &agentId, RecruitEntry::Status status);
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
    // Makes an earlier collaboration current; never resumes its work. One
    // left in a phase of work is interrupted: its running sub-tasks failed.
    void switchToSession(const CollabSession &session);
    // Takes up an interrupted collaboration where it stopped: the plan is
    // made again, the failed sub-tasks run again, or the closing report is written.
    QCoro::Task<> resumeInterrupted();

    // The phases, as the chat routes commander messages to them.
    // The direct answer to a plain question, or none when a collaboration is to start.
    QCoro::Task<std::optional<QString>> checkIntent(QString text);
    QCoro::Task<> startCollab(QString task);
    QCoro::Task<> handleClarifyResponse(QString text);
    // Runs an approved plan: the team, the folder, the sub-tasks, the check
    // of the products and the closing report.
    QCoro::Task<> confirmAndExecute();
    // The commander's answer to a message typed during a run, or none; an
    // action it names is started, not awaited (cancelling happens at once).
    QCoro::Task<std::optional<QString>> handleUserMessage(QString text) override;
    // The collaboration's state as the commander reads it.
    QString buildStatusContext() const;
    // Installs a catalogue agent by its slug; false when the catalogue lacks
    // it or the core did not add it.
    QCoro::Task<bool> recruitMarketplaceAgent(QString agentId, std::optional<QString> taskContext);
    // The control actions on one sub-task of the current collaboration (see CollabScheduler).
    QCoro::Task<> skipTask(qint64 taskId);
    QCoro::Task<> forceCompleteTask(qint64 taskId);
    QCoro::Task<> retryTask(qint64 taskId);
    QCoro::Task<> modifyTask(qint64 taskId, QString newPrompt);
    QCoro::Task<> reassignTask(qint64 taskId, QString agentId);
    // Stops starting work: pending and running sub-tasks become skipped.
    // Turns already running are not stopped; their results still arrive.
    // An interrupted collaboration, which no turn serves, ends completed.
    void cancelAll();

    // The installed and the catalogue agents as the commander prompts list them.
    QString buildAgentDescriptions() const;
    QSet<QString> installedAgentIds() const;
    // Re-reads the host's agent list.
    void reloadAgents();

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
    // One plain component: no separator, not "." or "..".
    static bool isUsableFolderName(const QString &name);
    // "task-<id>-<title, 20 characters>-<agent, role or main>", with path
    // separators and colons in the title and the suffix made "-".
    static QString taskDirName(const CollabSubTask &task);
    // The sub-task's folder in a collaboration's folder; none when a name
    // would lead outside it.
    static std::optional<QString> taskFolderPath(const QString &sessionId, const CollabSubTask &task);
    static ClosingPrompts::TaskFolderOf taskFolderOf(const QString &sessionId);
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

private:
    // Forgets the shown progress, stages and recruits of a run.
    void clearRunProgress();
    void markInterrupted();
    void sessionDidChange();
    void persistSession();
    QList<MarketplaceAgent> marketplaceAgents() const;
    DesignSystemManager *designLibrary();

    CollabOperations m_operations;
    Timings m_timings;
    std::optional<CollabSession> m_session;
    quint64 m_generation = 0;
    bool m_isCancelled = false;
    bool m_isRunning = false;
    bool m_isInterrupted = false;
    bool m_planKeptForDiscussion = false;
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
    CollabPlan *m_plan;
    CollabScheduler *m_scheduler;
    CollabMonitor *m_monitor;
    CollabVerification *m_verification;
    CollabDeliverables *m_deliverables;
    // Writes "session.json" off the main thread, one at a time in the order
    // handed in, so the last state of a collaboration always lands last.
    // Last, so it drains before anything else goes.
    QThreadPool m_sessionWriter;
};
