#pragma once

#include "Core/Command/ServiceStatus.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Composer/ChatSubmissionRoute.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ThinkingEffort.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"
#include "Features/Dashboard/DashboardTab.h"
#include "Features/Agents/Core/TextBinding.h"
#include "Shared/Models/AgentOption.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentInfo.h"
#include "Features/Budget/Models/BudgetRule.h"
#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Cron/Models/CronJobInfo.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Settings/ProviderModels/Models/ModelInfo.h"
#include "Features/Settings/ProviderModels/Models/ProviderModelGroup.h"
#include "Features/Settings/ProviderModels/Services/CoreModelCommands.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Workspace/ProjectWorkspaceService.h"
#include "Shared/Models/PresetModel.h"
#include "Shared/Models/SessionsSummary.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AgentSettingsEditor;
class SubAgentsPageModel;
class AppSettingsManager;
class ChatComposerState;
class ChatRuntimeState;
class ChatSessionStore;
class ChatTimelineFeed;
class ChatViewModel;
class CollabViewModel;
class CommandExecutor;
class DashboardWindowState;
class MarketplaceViewModel;
class MembershipManager;
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")
class AuthManager;
Q_MOC_INCLUDE("Core/Auth/AuthManager.h")
class ModelSettingsViewModel;
class OrvaneService;
class ProviderPresetManager;
class ProviderSettingsForm;
class QTimer;
class SessionNavigationState;
class StatusSummaryViewModel;
class SessionNavigationViewModel;
class SystemSleepMonitor;
class TaskActivityState;

Q_MOC_INCLUDE("Features/Agents/Core/AgentSettingsEditor.h")
Q_MOC_INCLUDE("Features/Agents/SubAgents/SubAgentsPageModel.h")
Q_MOC_INCLUDE("Features/Dashboard/Window/DashboardWindowState.h")
Q_MOC_INCLUDE("Features/Agents/Marketplace/MarketplaceViewModel.h")

// The main window's central state object, built once per process: it owns
// the chat controller, the session navigation and the gateway client, keeps
// the client connected while the service runs, and carries the session,
// agent and project operations the sidebar and chat screen call.
class DashboardViewModel : public QObject, public ChatNavigationPort, public ChatSessionFiles, public ChatNotices
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(MembershipManager *membershipManager READ membershipManager NOTIFY membershipManagerChanged)
    Q_PROPERTY(AuthManager *authManager READ authManager NOTIFY authManagerChanged)
    Q_PROPERTY(DashboardTabs::DashboardTab selectedTab READ selectedTab WRITE selectTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY toastsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY toastsChanged)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY toastsChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY toastsChanged)
    Q_PROPERTY(bool agentSettingsOpen READ agentSettingsOpen WRITE setAgentSettingsOpen NOTIFY agentSettingsOpenChanged)
    Q_PROPERTY(DashboardWindowState *windowState READ windowState CONSTANT)
    Q_PROPERTY(MarketplaceViewModel *marketplace READ marketplace CONSTANT)
    Q_PROPERTY(AgentSettingsEditor *agentSettings READ agentSettings CONSTANT)
    // The sidebar's create sheet keeps a model of its own beside the agents page's.
    Q_PROPERTY(SubAgentsPageModel *createAgentSheet READ createAgentSheet CONSTANT)

public:
    // Waits that tests shorten.
    struct Timings
    {
        int errorToastMs = 5000;
        int successToastMs = 3000;
        int conversationDebounceMs = 500;
        double sessionSaveDelaySeconds = 0.5;
        int rewindSettleMs = 250;
        int rewindRunEndTimeoutMs = 5000;
    };

    enum class GatewayFollowAction { none, connect, disconnect };

    static inline const QSet<QString> internalAgentIds{QStringLiteral("help-assistant")};

    DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings, QObject *systemEnvironment,
                       CommandExecutor *commandExecutor, QObject *parent = nullptr);
    ~DashboardViewModel() override;

    void setTimings(const Timings &timings);

    AppSettingsManager *settings() const { return m_settings; }
    OrvaneService *orvaneService() const;
    CommandExecutor *commandExecutor() const { return m_commandExecutor; }
    QObject *systemEnvironment() const { return m_systemEnvironment; }
    ChatViewModel *chatViewModel() const { return m_chatViewModel; }
    SessionNavigationViewModel *sessionNavigationViewModel() const { return m_sessionNavigationViewModel; }
    SessionNavigationState *sessionState() const;
    ChatSessionStore *chatSessionStore() const;
    ChatRuntimeState *chatState() const;
    TaskActivityState *taskState() const;
    ModelSettingsViewModel *modelSettingsViewModel() const { return m_modelSettingsViewModel; }
    // The provider presets, kept in step with the shipped ones once for the
    // window; the settings form reads the same.
    std::shared_ptr<const ProviderPresetManager> presetManager() const { return m_presetManager; }
    // The window's installed skills and catalog, for the composer and the details panel.
    SkillsViewModel *skillsViewModel() const { return m_skillsViewModel; }
    void setSkillsViewModel(SkillsViewModel *skills);
    ChatComposerState *composerState() const { return m_composerState; }
    GatewayClient *gatewayClient() const { return m_gatewayClient; }
    SystemSleepMonitor *sleepMonitor() const { return m_sleepMonitor; }
    const ProjectWorkspaceService &projectWorkspaceService() const { return m_projectWorkspaceService; }

    MembershipManager *membershipManager() const;
    void setMembershipManager(MembershipManager *manager);
    AuthManager *authManager() const;
    void setAuthManager(AuthManager *manager);

    // The core's sessions of all agents, for the status page and the budgets.
    StatusSummaryViewModel *statusSummaryViewModel() const { return m_statusSummaryViewModel; }
    QCoro::Task<> loadSessionsSummary();
    static std::optional<SessionsSummary> parseSessionsSummary(const std::optional<QString> &output);
    // Scheduled jobs' chats. Saves the own chat of a job the core took, and
    // tells a kept chat's title (empty when there is none).
    void saveCronConversation(const QString &name, const QString &agentId, const QUuid &sessionId);
    QString cronConversationTitle(const QUuid &sessionId) const;
    // Shows the job's own chat, made again when it was deleted, and fills it
    // from the gateway's history in the background.
    void openCronConversation(const CronJobInfo &job);
    QCoro::Task<> hydrateCronConversation(QUuid sessionId, QString agentId);

    // Budgets: the one budget service, the published rules (a copy of the
    // service's, made by syncBudgetRules) and the snapshots of the last
    // refresh, one per enabled rule, which the sidebar and pages show.
    BudgetService *budgetService() const { return m_budgetService; }
    const QList<BudgetRule> &budgetRules() const { return m_budgetRules; }
    const QList<BudgetSnapshot> &budgetSnapshots() const { return m_budgetSnapshots; }
    bool isLoadingBudgets() const { return m_isLoadingBudgets; }
    QCoro::Task<> loadBudgets();
    void syncBudgetRules();
    // The sidebar's settings shortcut: budgets and key billing loaded when
    // missing, then the billing figure kept for the signed-in account. Run
    // when the window appears and whenever the shortcut asks for fresh data.
    QCoro::Task<> preloadSettingsShortcutData();

    // Window state.
    DashboardTab selectedTab() const { return m_selectedTab; }
    Q_INVOKABLE void selectTab(DashboardTab tab);
    // The main window's own state (inspector, terminal, title chip, side panel).
    DashboardWindowState *windowState() const;
    // The agent catalogue page and its detail overlay.
    MarketplaceViewModel *marketplace() const { return m_marketplace; }
    AgentSettingsEditor *agentSettings() const { return m_agentSettings; }
    SubAgentsPageModel *createAgentSheet() const { return m_createAgentSheet; }
    // The window took the inspector's file request.
    // Run by the page host when Chat becomes the page: the open chat is read,
    // the agent list reloaded and the agent selected again.
    Q_INVOKABLE void returnToChatPage();
    // Opens the selected agent's workspace folder, creating it when missing.
    Q_INVOKABLE void openSelectedWorkspaceFolder();
    // The window's view came on screen: the chats fill the sidebar when the
    // store has read them, the service is watched until the view is destroyed,
    // the recommended extras are offered once the service runs, and the
    // settings shortcut's data is loaded before its panel first opens.
    Q_INVOKABLE void windowAppeared(QObject *view);
    // The user closed the error alert.
    Q_INVOKABLE void dismissError();
    bool consumeSuppressNextSessionSwitchBottomScroll();

    // The chat page's timeline: the selected agent's chat as list rows.
    ChatTimelineListModel *timeline() const { return m_timeline; }
    QString currentActiveSessionId() const;
    int currentMessageCount() const;
    // A chat shows its newest messages first; each request for earlier ones
    // shows more, per chat, for as long as the dashboard lives.
    static constexpr int defaultHistoryTailLimit = 30;
    static constexpr int historyTailLimitStep = 100;
    int hiddenEarlierCount() const;
    void loadEarlierMessages();


    // Gateway client.
    static GatewayClient::Credentials gatewayCredentials();
    static GatewayFollowAction gatewayFollowAction(ServiceStatus status, const GatewayConnectionState &connection);

    // Service control and notices.
    bool isPerformingAction() const { return m_isPerformingAction; }
    // Marks the window busy while a page's operation runs.
    void setIsPerformingAction(bool value);
    bool showError() const { return m_showError; }
    QString errorMessage() const { return m_errorMessage; }
    bool showSuccess() const { return m_showSuccess; }
    QString successMessage() const { return m_successMessage; }
    QCoro::Task<> startService();
    QCoro::Task<> stopService();
    QCoro::Task<> restartService();
    // True when the caller should offer the emergency repair.
    QCoro::Task<bool> safeRepairService();
    QCoro::Task<> forceRepairService();
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void restart();
    void showErrorMessage(const QString &message) override;
    void showSuccessMessage(const QString &message) override;
    void logChat(const QString &line) override;
    static QString chatLogLine(const QDateTime &now, const QString &text);

    // Composer model and effort.
    QString resolvedComposerModelId() const;
    QString activeComposerModel() const;
    void setActiveComposerModel(const QString &model);
    ThinkingEffort activeComposerEffort() const;
    void setActiveComposerEffort(ThinkingEffort effort);
    QList<ThinkingEffort> supportedComposerEfforts() const;
    QStringList supportedComposerEffortRawValues() const;
    bool modelSupportsReasoning(const QString &modelId) const;
    static QString bareModelId(const QString &modelId);

    // The core's model table, status and fallbacks; a load that a newer one
    // overtook publishes nothing.
    QCoro::Task<> loadModels();
    // Each shows a notice and reloads the models.
    QCoro::Task<> setDefaultModel(ModelInfo model);
    QCoro::Task<> setImageModel(ModelInfo model);
    QCoro::Task<> addFallback(ModelInfo model);
    QCoro::Task<> removeFallback(QString modelId);
    QCoro::Task<> addImageFallback(ModelInfo model);
    QCoro::Task<> removeImageFallback(QString modelId);
    // Runs one change, shows its notice and reloads the models.
    QCoro::Task<> changeModels(CoreModelCommands::Change change, QString modelId);

    // The model pick lists: from local configuration alone, or merged with
    // the core's model list. Both follow the settings form's provider choice,
    // the stored one until the app hands the form over.
    void setProviderSettingsForm(ProviderSettingsForm *form);
    void refreshAvailableModelsForCurrentProvider();
    QCoro::Task<> loadModelsForSettings();
    // Gives the composer a model once one is known; a chosen one is never replaced.
    void ensureActiveComposerModel();
    QString activeModelProviderKey() const;
    QList<ProviderModelGroup> localProviderModelGroups() const;
    QList<ModelOption> localModelOptionsForActiveProvider() const;

    // The collaboration engine: made on the first message that needs it, kept
    // for the life of the dashboard.
    CollabViewModel *collabEngine() const { return m_collabViewModel; }
    CollabViewModel *getOrCreateCollabViewModel();
    // A composer message for the engine, by the route that chose it.
    void handleCollaborationRequest(ChatSubmissionRoute route, const QString &text);

    // Agents.
    void loadAvailableAgents();
    static QString extractAgentDescription(const QString &workspace, const QString &identityContent);

    // The selected agent's settings: its record, workspace files and model.
    const std::optional<SubAgentInfo> &selectedAgentDetail() const { return m_selectedAgentDetail; }
    bool agentSettingsOpen() const { return m_agentSettingsOpen; }
    void setAgentSettingsOpen(bool open);
    void loadSelectedAgentDetail();
    TextBinding settingsBinding(PersonaViewModel::FileType file);
    TextBinding settingsBindingByName(const QString &fileName);
    bool hasPersonaFile(const QString &fileName) const;
    bool isFileDirtyByName(const QString &fileName) const;
    // A file that cannot be written keeps its unsaved edits; the error is shown.
    bool saveAgentPersonaFile(PersonaViewModel::FileType file);
    bool savePersonaFileByName(const QString &fileName);
    // Changes the record only when the configuration took the model; else the error is shown.
    bool updateAgentModel(const QString &model);

    // Persisting and restoring chats.
    void persistChangedSessions(const QHash<QString, QList<ChatMessage>> &messagesByAgent);
    void persistInactiveSessions(const QHash<QUuid, QList<ChatMessage>> &messagesBySession);
    void restoreActiveSessionsFromStore();
    // The sidebar's lists and each agent's active chat are filled from the chat
    // store's index; until then an empty list means "still loading", not "no chats".
    bool sessionsRestored() const { return m_sessionsRestored; }
    void ensureMessagesLoaded(const QString &agentId);
    static QList<ChatMessage> stripStaleLoadingEntries(const QList<ChatMessage> &messages);

    // Switching and creating chats.
    QList<ChatMessage> chatMessages() const;
    void switchSession(const QUuid &sessionId);
    void switchSession(const QUuid &sessionId, const QString &agentId);
    Q_INVOKABLE void switchSessionGlobally(const QString &sessionId);
    QUuid createNewSession(const QString &agentId, const std::optional<QString> &projectId = std::nullopt);
    QString createNewSessionForAgent(const QString &agentId);
    void promoteNextSession(const QString &agentId, const std::optional<QString> &projectId);
    bool hasInflightTask(const QUuid &sessionId) const;
    void cancelTasks(const QUuid &sessionId);
    std::optional<ChatSessionMetadata> sessionMetadata(const QUuid &sessionId) const;
    std::optional<QString> activeProjectIdForAgent(const QString &agentId) const;
    const QHash<QString, ChatSessionMetadata> &pendingSessionMetadataByAgent() const { return m_pendingSessionMetadataByAgent; }
    const QHash<QString, std::optional<QString>> &activeProjectIdByAgent() const { return m_activeProjectIdByAgent; }
    void rebuildSessionsMirror();

    // Session list operations.
    Q_INVOKABLE void renameSession(const QString &sessionId, const QString &title);
    Q_INVOKABLE void deleteSession(const QString &sessionId);
    Q_INVOKABLE void togglePinSession(const QString &sessionId);
    Q_INVOKABLE void archiveSession(const QString &sessionId);
    Q_INVOKABLE void unarchiveSession(const QString &sessionId);
    Q_INVOKABLE void setSessionListFilter(ChatSessionListFilter filter);
    // The export's proposed file name, for the view's save dialog; empty when
    // the chat cannot be loaded.
    QString exportFileName(const QString &sessionId);
    // Writes the chat as Markdown to the path the user chose; a failure is shown.
    Q_INVOKABLE bool exportSession(const QString &sessionId, const QString &targetPath);
    static QString sessionMarkdown(const ChatSession &session);

    // Rewind: cut the chat's core transcript and live conversation before a
    // user message, then resend the edited text (or hand the text back).
    QString rewindError() const { return m_rewindError; }
    void setRewindError(const QString &error);
    QString composerPrefill() const { return m_composerPrefill; }
    void setComposerPrefill(const QString &text);
    void rewindToMessage(const QString &messageId, const QString &replacementText);
    void rewindToMessage(const ChatMessage &message, const std::optional<QString> &replacementText);
    static QString chatSessionKey(const QString &agentId, const std::optional<QString> &projectId,
                                  const QUuid &sessionId);

    // Projects and deleted agents.
    void loadProjectRegistry();
    // The folder comes from the view's folder dialog.
    void attachProject(const QString &folderPath, const QString &agentId);
    Q_INVOKABLE void revealProjectInFinder(const QString &projectId);
    Q_INVOKABLE void toggleProjectCollapse(const QString &agentId, const QString &projectId);
    Q_INVOKABLE void removeProject(const QString &projectId, const QString &agentId);
    int projectChatCount(const QString &projectId, const QString &agentId) const;
    void removeDeletedAgentState(const QString &agentId);

    // What the chat controller reaches of the dashboard.
    QString selectedAgentId() const override;
    void setSelectedAgentId(const QString &agentId) override;
    std::optional<QUuid> selectedSessionId(const QString &agentId) const override;
    std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages) override;
    QString agentDisplayName(const QString &agentId) const override;
    QObject *collabViewModel() const override;
    std::optional<QList<ChatMessage>> loadSessionMessages(const QUuid &sessionId) override;
    void saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages, bool touchUpdatedAt) override;
    std::optional<QString> gatewaySessionId(const QUuid &sessionId) override;
    void recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &sessionId) override;
    QCoro::Task<> waitUntilLoaded(QUuid sessionId) override;
    QCoro::Task<std::optional<QString>> prepareTranscriptForSend(QString sessionKey, QList<ChatTranscriptTurn> priorTurns,
                                                                 std::optional<QString> knownGatewaySessionId) override;
    std::optional<ChatSessionEntry> sessionEntry(const QUuid &sessionId) const override;
    std::optional<QString> activeProjectIdByAgent(const QString &agentId) const override;
    std::optional<ChatProjectRecord> project(const QString &projectId) const override;
    QString localizedText(const QString &key) override;

Q_SIGNALS:
    void skillsViewModelChanged();
    void membershipManagerChanged();
    void authManagerChanged();
    void budgetSnapshotsChanged();
    void budgetRulesChanged();
    void selectedTabChanged();
    void isPerformingActionChanged();
    void toastsChanged();
    void composerChanged();
    void selectedAgentDetailChanged();
    void agentSettingsOpenChanged();
    void currentActiveSessionIdChanged();
    void currentMessageCountChanged();
    void hiddenEarlierCountChanged();
    // After any child whose changes the dashboard forwards changed.
    void changed();
    void rewindErrorChanged();
    void composerPrefillChanged();
    void sessionsRestoredChanged();

private:
    // The length of a title derived from a chat's first message.
    static constexpr int derivedTitleLength = 30;

    void wireChildren();
    SubAgentsPageModel *newSubAgentsPage();
    void setUpTimeline();
    void publishTimelineSelection();
    void followTimelineWorkspaceRoot();
    std::optional<qsizetype> currentHistoryTailLimit() const;
    void followServiceStatus();
    void markUnreadIfOutOfSight(const QUuid &sessionId);
    void updateActivityAssertion(bool active);
    void handleSystemWillSleep();
    void handleSystemDidWake();
    static bool hasActiveRun(const TaskActivityState &tasks);
    template <typename Action>
    QCoro::Task<> runServiceAction(Action action, const char *successKey, const char *failureKey);

    const QSet<QString> &reasoningCapableModelIds() const;
    std::optional<QList<PresetModel>> hostedPresetModels() const;
    QString formActiveServiceSource() const;
    QString formSelectedProviderKey() const;
    QList<PresetModel> formConfiguredModels() const;

    QCoro::Task<std::optional<QString>> runCoreCommand(QString line, double timeoutSeconds);
    QCoro::Task<> checkCommanderIntent(QString text);
    QCoro::Task<> followUpCollaboration(QString text);
    void showCollabPanel();
    // The chat a changed conversation is saved into.
    QUuid activeSessionIdForSave(const QString &agentId, const QList<ChatMessage> &seedMessages);
    // A collaboration panel that showed when the app ended comes back with
    // the newest collaboration in it.
    void restoreCollabPanel();

    AgentOption agentOption(const QString &agentId, const QJsonObject &entry, const QJsonObject &config) const;

    TextBinding selectedAgentFileBinding(const SubAgentInfo::WorkspaceFile *file);
    void setUpAgentSettings();
    bool saveSelectedAgentFile(const SubAgentInfo::WorkspaceFile *file);

    bool isLoading(const QUuid &sessionId) const;
    void setLiveConversation(const QString &agentId, const QList<ChatMessage> &messages);
    void selectSession(const QString &agentId, const std::optional<QUuid> &sessionId);
    void stashIfInflight(const QString &agentId);
    void flushActiveSession(const QString &agentId);
    void discardEmptyPendingSessionIfNeeded(const QString &agentId);
    void startColdLoad(const QString &agentId, const QUuid &sessionId, QElapsedTimer started);
    QCoro::Task<> coldLoad(QString agentId, QUuid sessionId, QElapsedTimer started);
    QCoro::Task<> loadOnDemand(QString agentId, QUuid sessionId);
    void restoreSessionsOnceIndexed();
    // A chat put on screen has the core's transcript checked for its earlier turns.
    QCoro::Task<> reconcileGatewayTranscriptIfNeeded(QString agentId, QUuid sessionId, QList<ChatMessage> messages);
    void removeLoadingMark(const QUuid &sessionId);
    ChatSession newSessionRecord(const QUuid &id, const QString &agentId, const std::optional<QString> &projectId) const;
    QString agentOf(const QUuid &sessionId) const;
    bool saveProjectRegistry();
    QCoro::Task<> performRewind(QString agentId, QUuid sessionId, QString sessionKey, int userOrdinal,
                                ChatMessage message, std::optional<QString> replacementText);
    QCoro::Task<bool> waitForRunsToEnd(QUuid sessionId);
    void dropConversations(const QSet<QUuid> &sessionIds);

    // Owned children.
    ChatComposerState *m_composerState;
    ChatViewModel *m_chatViewModel;
    SessionNavigationViewModel *m_sessionNavigationViewModel;
    ModelSettingsViewModel *m_modelSettingsViewModel;
    QPointer<SkillsViewModel> m_skillsViewModel;
    QPointer<OrvaneService> m_orvaneService; // the app may tear it down first
    AppSettingsManager *m_settings;
    QObject *m_systemEnvironment;
    CommandExecutor *m_commandExecutor;
    GatewayClient *m_gatewayClient = nullptr;
    ChatTimelineListModel *m_timeline = nullptr;
    ChatTimelineFeed *m_timelineFeed = nullptr;
    QString m_lastActiveSessionId;
    int m_lastMessageCount = 0;
    int m_lastHiddenEarlierCount = 0;
    QHash<QString, int> m_historyTailLimitBySession;
    SystemSleepMonitor *m_sleepMonitor = nullptr;
    MarketplaceViewModel *m_marketplace = nullptr;
    StatusSummaryViewModel *m_statusSummaryViewModel = nullptr;
    AgentSettingsEditor *m_agentSettings = nullptr;
    SubAgentsPageModel *m_createAgentSheet = nullptr;
    ProjectWorkspaceService m_projectWorkspaceService;
    QPointer<QObject> m_membershipManager; // weak: owned by the application
    QPointer<AuthManager> m_authManager;   // weak: owned by the application
    BudgetService *m_budgetService = nullptr;
    QList<BudgetRule> m_budgetRules;
    QList<BudgetSnapshot> m_budgetSnapshots;
    bool m_isLoadingBudgets = false;
    std::shared_ptr<const ProviderPresetManager> m_presetManager;
    QPointer<ProviderSettingsForm> m_providerSettingsForm;

    Timings m_timings;
    QTimer *m_errorToastTimer;
    QTimer *m_successToastTimer;
    QTimer *m_activeConversationDebounce;
    QTimer *m_inactiveConversationDebounce;

    DashboardTab m_selectedTab = DashboardTab::Chat;
    bool m_isPerformingAction = false;
    bool m_showError = false;
    QString m_errorMessage;
    bool m_showSuccess = false;
    QString m_successMessage;
    quint64 m_modelsLoadSequence = 0;
    quint64 m_modelsForSettingsSequence = 0;
    bool m_activityAssertionHeld = false;
    bool m_lastActiveRun = false;
    mutable std::optional<QSet<QString>> m_reasoningCapableModelIds;

    QHash<QString, std::optional<QString>> m_activeProjectIdByAgent;
    QHash<QString, ChatSessionMetadata> m_pendingSessionMetadataByAgent;
    bool m_sessionsRestored = false;
    bool m_shouldSuppressNextSessionSwitchBottomScroll = false;

    std::optional<SubAgentInfo> m_selectedAgentDetail;
    bool m_agentSettingsOpen = false;
    QString m_rewindError;
    QString m_composerPrefill;
    mutable DashboardWindowState *m_windowState = nullptr; // made on first use, once the children exist
    CollabViewModel *m_collabViewModel = nullptr;
};
