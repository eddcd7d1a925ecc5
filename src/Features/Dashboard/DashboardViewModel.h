#pragma once

#include "Core/Command/ServiceStatus.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ThinkingEffort.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"
#include "Features/Dashboard/DashboardTab.h"
#include "Features/Dashboard/InspectorFileOpenRequest.h"
#include "Features/Agents/Core/TextBinding.h"
#include "Features/Agents/Models/AgentOption.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentInfo.h"
#include "Features/Budget/Models/BudgetRule.h"
#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Budget/ViewModels/AddBudgetRuleSheetModel.h"
#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/EditBudgetRuleSheetModel.h"
#include "Features/Status/Models/SessionsSummary.h"
#include "Features/Cron/Models/CronJobInfo.h"
#include "Features/Cron/Services/CronJobCommands.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Settings/ProviderModels/Models/ModelInfo.h"
#include "Features/Settings/ProviderModels/Models/ProviderModelGroup.h"
#include "Features/Settings/ProviderConfiguration/ProviderConfigurationSnapshot.h"
#include "Features/Settings/ProviderModels/Services/CoreModelCommands.h"
#include "Features/Settings/ProviderModels/Services/ProviderModelFetchService.h"
#include "Features/Workspace/ProjectWorkspaceService.h"
#include "Shared/Models/ConfiguredCustomProvider.h"
#include "Shared/Models/PresetModel.h"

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
class CommandExecutor;
class CronJobsViewModel;
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronJobsViewModel.h")
class DashboardWindowState;
class MarketplaceCatalog;
class MarketplaceViewModel;
class MembershipManager;
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")
class AuthManager;
Q_MOC_INCLUDE("Core/Auth/AuthManager.h")
class ModelSettingsViewModel;
class OrvaneService;
class ProviderPresetManager;
class QNetworkAccessManager;
class QTimer;
class SessionNavigationState;
class StatusSummaryViewModel;
Q_MOC_INCLUDE("Features/Status/ViewModels/StatusSummaryViewModel.h")
class SessionNavigationViewModel;
class SystemSleepMonitor;
class TaskActivityState;

Q_MOC_INCLUDE("Shared/Models/AppSettingsManager.h")
Q_MOC_INCLUDE("Features/Agents/Core/AgentSettingsEditor.h")
Q_MOC_INCLUDE("Features/Agents/SubAgents/SubAgentsPageModel.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatViewModel.h")
Q_MOC_INCLUDE("Features/Chat/State/ChatComposerState.h")
Q_MOC_INCLUDE("Features/Dashboard/Window/DashboardWindowState.h")
Q_MOC_INCLUDE("Features/Agents/Marketplace/MarketplaceViewModel.h")
Q_MOC_INCLUDE("Features/Sessions/ViewModels/SessionNavigationViewModel.h")
Q_MOC_INCLUDE("Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h")

// The main window's central state object, built once per process: it owns
// the chat controller, the session navigation and the gateway client, keeps
// the client connected while the service runs, and carries the session,
// agent and project operations the sidebar and chat screen call.
class DashboardViewModel : public QObject, public ChatNavigationPort, public ChatSessionFiles, public ChatNotices
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(AppSettingsManager *settings READ settings CONSTANT)
    Q_PROPERTY(SessionNavigationViewModel *sessionNavigationViewModel READ sessionNavigationViewModel CONSTANT)
    Q_PROPERTY(ModelSettingsViewModel *modelSettingsViewModel READ modelSettingsViewModel CONSTANT)
    Q_PROPERTY(GatewayClient *gatewayClient READ gatewayClient CONSTANT)
    Q_PROPERTY(MembershipManager *membershipManager READ membershipManager NOTIFY membershipManagerChanged)
    Q_PROPERTY(AuthManager *authManager READ authManager NOTIFY authManagerChanged)
    Q_PROPERTY(bool isLoadingBudgets READ isLoadingBudgets NOTIFY budgetSnapshotsChanged)
    Q_PROPERTY(DashboardTabs::DashboardTab selectedTab READ selectedTab WRITE selectTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY toastsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY toastsChanged)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY toastsChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY toastsChanged)
    Q_PROPERTY(QString editedPort READ editedPort WRITE setEditedPort NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedAuthToken READ editedAuthToken WRITE setEditedAuthToken NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedModelBaseUrl READ editedModelBaseUrl WRITE setEditedModelBaseUrl NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedModelApiKey READ editedModelApiKey WRITE setEditedModelApiKey NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedSelectedProviderKey READ editedSelectedProviderKey WRITE setEditedSelectedProviderKey
                   NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedProviderApi READ editedProviderApi WRITE setEditedProviderApi NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedActiveServiceSource READ editedActiveServiceSource WRITE setEditedActiveServiceSource
                   NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedQuorvexApiKey READ editedQuorvexApiKey WRITE setEditedQuorvexApiKey NOTIFY editedFieldsChanged)
    Q_PROPERTY(bool isPersistingProviderConfiguration READ isPersistingProviderConfiguration
                   NOTIFY providerWriteStateChanged)
    Q_PROPERTY(bool isFetchingProviderModels READ isFetchingProviderModels NOTIFY providerWriteStateChanged)
    Q_PROPERTY(QStringList gatewayLogs READ gatewayLogs NOTIFY gatewayLogsChanged)
    Q_PROPERTY(bool isLoadingLogs READ isLoadingLogs NOTIFY gatewayLogsChanged)
    Q_PROPERTY(bool agentSettingsOpen READ agentSettingsOpen WRITE setAgentSettingsOpen NOTIFY agentSettingsOpenChanged)
    Q_PROPERTY(DashboardWindowState *windowState READ windowState CONSTANT)
    Q_PROPERTY(MarketplaceViewModel *marketplace READ marketplace CONSTANT)
    Q_PROPERTY(AgentSettingsEditor *agentSettings READ agentSettings CONSTANT)
    Q_PROPERTY(StatusSummaryViewModel *statusSummaryViewModel READ statusSummaryViewModel CONSTANT)
    // The sidebar's create sheet keeps a model of its own beside the agents page's.
    Q_PROPERTY(SubAgentsPageModel *createAgentSheet READ createAgentSheet CONSTANT)
    Q_PROPERTY(CronJobsViewModel *cronJobsViewModel READ cronJobsViewModel CONSTANT)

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
    // Scheduled jobs: the core's job list and the operations on it. Each
    // operation marks the dashboard busy, tells its outcome and reloads the list.
    CronJobsViewModel *cronJobsViewModel() const { return m_cronJobsViewModel; }
    QCoro::Task<> loadCronJobs();
    QCoro::Task<> addCronJob(QString name, QString schedule, QString timezone, QString agentId, QString message,
                             QString sessionTarget);
    // Saves the job's own chat and returns the session target that names it.
    QString bindCronConversation(const QString &name, const QString &agentId);
    QCoro::Task<> enableCronJob(CronJobInfo job);
    QCoro::Task<> disableCronJob(CronJobInfo job);
    QCoro::Task<> removeCronJob(CronJobInfo job);
    // Shows the job's own chat, made again when it was deleted, and fills it
    // from the gateway's history in the background.
    void openCronConversation(const CronJobInfo &job);
    QCoro::Task<> hydrateCronConversation(QUuid sessionId, QString agentId);
    // What the scheduled-jobs page starts; rows are named by their `jobId`.
    Q_INVOKABLE void startLoadCronJobs();
    // Opens the add-job sheet on a fresh draft over the reloaded agent list.
    Q_INVOKABLE void presentAddCronJobSheet();
    Q_INVOKABLE void startAddCronJobFromDraft();
    Q_INVOKABLE void startToggleCronJob(const QString &jobId);
    Q_INVOKABLE void startRemoveCronJob(const QString &jobId);
    Q_INVOKABLE void openCronConversation(const QString &jobId);
    // What the status page loads when it shows while the service runs, all at once.
    QCoro::Task<> loadStatusCards();

    // Budgets: the one budget service, the published rules (a copy of the
    // service's, made by syncBudgetRules) and the snapshots of the last
    // refresh, one per enabled rule; the budget page reads them through budgetPage.
    Q_PROPERTY(BudgetService *budgetService READ budgetService CONSTANT)
    Q_PROPERTY(BudgetPageModel *budgetPage READ budgetPage CONSTANT)
    BudgetService *budgetService() const { return m_budgetService; }
    BudgetPageModel *budgetPage() const { return m_budgetPage; }
    const QList<BudgetRule> &budgetRules() const { return m_budgetRules; }
    const QList<BudgetSnapshot> &budgetSnapshots() const { return m_budgetSnapshots; }
    bool isLoadingBudgets() const { return m_isLoadingBudgets; }
    QCoro::Task<> loadBudgets();
    void syncBudgetRules();
    // Deletes the agent's core session files, then refreshes.
    QCoro::Task<> resetAgentSession(const QString &agentId);
    // The page's actions: each changes the rules first, then refreshes without waiting.
    Q_INVOKABLE void refreshBudgets();
    Q_INVOKABLE void toggleBudgetRule(const QString &ruleId);
    Q_INVOKABLE void deleteBudgetRule(const QString &ruleId);
    Q_INVOKABLE void requestAgentSessionReset(const QString &agentId);
    Q_INVOKABLE AddBudgetRuleSheetModel *makeAddBudgetRuleSheet();
    Q_INVOKABLE EditBudgetRuleSheetModel *makeEditBudgetRuleSheet(const QString &ruleId);

    // Window state.
    DashboardTab selectedTab() const { return m_selectedTab; }
    Q_INVOKABLE void selectTab(DashboardTab tab);
    InspectorFileOpenRequest inspectorFileOpenRequest() const { return m_inspectorFileOpenRequest; }
    void previewFileInInspector(const QString &path);
    // The main window's own state (inspector, terminal, title chip, side panel).
    DashboardWindowState *windowState() const;
    // The agent catalogue page and its detail overlay.
    MarketplaceViewModel *marketplace() const { return m_marketplace; }
    AgentSettingsEditor *agentSettings() const { return m_agentSettings; }
    SubAgentsPageModel *createAgentSheet() const { return m_createAgentSheet; }
    // The window took the inspector's file request.
    void clearInspectorFileOpenRequest();
    // Run by the page host when Chat becomes the page: the open chat is read,
    // the agent list reloaded and the agent selected again.
    Q_INVOKABLE void returnToChatPage();
    // Opens the selected agent's workspace folder, creating it when missing.
    Q_INVOKABLE void openSelectedWorkspaceFolder();
    // The window's view came on screen: the service is watched until the view
    // is destroyed, and the recommended extras are offered once the service runs.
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

    // Settings form: a copy of the settings that the gateway and providers
    // pages edit, written back by a full save, a provider-only write or a
    // registry write. One provider write runs at a time.
    QString editedPort() const { return m_editedPort; }
    void setEditedPort(const QString &port);
    QString editedAuthToken() const { return m_editedAuthToken; }
    void setEditedAuthToken(const QString &token);
    QString editedModelBaseUrl() const { return m_editedModelBaseUrl; }
    void setEditedModelBaseUrl(const QString &baseUrl);
    QString editedModelApiKey() const { return m_editedModelApiKey; }
    void setEditedModelApiKey(const QString &apiKey);
    QString editedSelectedProviderKey() const { return m_editedSelectedProviderKey; }
    void setEditedSelectedProviderKey(const QString &key);
    QString editedProviderApi() const { return m_editedProviderApi; }
    void setEditedProviderApi(const QString &api);
    const QList<PresetModel> &editedConfiguredModels() const { return m_editedConfiguredModels; }
    void setEditedConfiguredModels(const QList<PresetModel> &models);
    const QList<ConfiguredCustomProvider> &configuredCustomProviders() const { return m_configuredCustomProviders; }
    void setConfiguredCustomProviders(const QList<ConfiguredCustomProvider> &providers);
    QString editedActiveServiceSource() const { return m_editedActiveServiceSource; }
    void setEditedActiveServiceSource(const QString &source);
    QString editedQuorvexApiKey() const { return m_editedQuorvexApiKey; }
    void setEditedQuorvexApiKey(const QString &apiKey);
    bool isPersistingProviderConfiguration() const { return m_isPersistingProviderConfiguration; }
    bool isFetchingProviderModels() const { return m_isFetchingProviderModels; }

    Q_INVOKABLE void syncEditedFieldsFromSettings();
    void syncEditedProviderFieldsFromSettings();
    // Validates the port, writes the whole form and reloads what depends on it.
    QCoro::Task<> saveConfiguration();
    // Saves, then restarts the gateway when it runs (whatever the save's outcome).
    QCoro::Task<> saveAndRestartService();
    // Writes the provider part only; false when another provider write runs or
    // the write failed (settings put back, error shown).
    QCoro::Task<bool> persistProviderConfiguration(bool showSuccessMessage);
    Q_INVOKABLE void startPersistProviderConfiguration(bool showSuccessMessage);
    // The hosted provider's model endpoint: its preset's, else the hosted service's "/v1".
    QString hostedProviderBaseUrl() const;

    // The custom provider registry. A view's change is a transaction: snapshot,
    // change, persistCustomProviderRegistry, and restore when that says false.
    ProviderConfigurationSnapshot providerConfigurationSnapshot() const;
    void restoreProviderConfiguration(const ProviderConfigurationSnapshot &snapshot);
    void upsertCustomProvider(const ConfiguredCustomProvider &provider);
    void deleteCustomProvider(const ConfiguredCustomProvider &provider);
    void syncSelectedCustomProviderIntoRegistry();
    void clearSelectedCustomProviderConfiguration();
    QCoro::Task<bool> persistCustomProviderRegistry(bool showSuccessMessage);
    // The new provider's key once it is added and written; none when nothing was added.
    QCoro::Task<std::optional<QString>> addCustomProvider(QString baseUrl, QString apiKey, QString api, bool fetchModels);
    QString makeCustomProviderKey(const QString &baseUrl) const;
    static QString customProviderKeySeed(const QString &baseUrl);
    const ProviderModelFetchService &providerModelFetchService() const { return m_providerModelFetchService; }

    // The gateway log of the logs page, refreshed by a repeating timer while it shows.
    const QStringList &gatewayLogs() const { return m_gatewayLogs; }
    bool isLoadingLogs() const { return m_isLoadingLogs; }
    QCoro::Task<> loadGatewayLogs();
    // A refresh started for a view stops when that view is destroyed.
    Q_INVOKABLE void startLogRefresh(double intervalSeconds, QObject *view = nullptr);
    Q_INVOKABLE void stopLogRefresh();
    QTimer *logRefreshTimer() const { return m_logRefreshTimer; }
    // The logs page's buttons: one load now, the export and the log file itself.
    Q_INVOKABLE void refreshGatewayLogs();
    Q_INVOKABLE QString gatewayLogsExportFileName() const;
    // Writes every line, not only the shown ones; a toast tells a written file.
    Q_INVOKABLE bool exportGatewayLogs(const QUrl &target);
    Q_INVOKABLE void openGatewayLogFile();
    // The provider presets, synchronized with the shipped ones at start-up.
    const ProviderPresetManager &presetManager() const { return *m_presetManager; }
    // What the gateway page's buttons start; each runs to its end on its own.
    Q_INVOKABLE void startSaveConfiguration();
    Q_INVOKABLE void startSaveAndRestartService();
    Q_INVOKABLE void openProviderPresetFile() const;

    // Gateway client.
    static GatewayClient::Credentials gatewayCredentials();
    static GatewayFollowAction gatewayFollowAction(ServiceStatus status, const GatewayConnectionState &connection);

    // Service control and notices.
    bool isPerformingAction() const { return m_isPerformingAction; }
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
    // What the models page starts; each runs to its end on its own.
    Q_INVOKABLE void startLoadModels();
    Q_INVOKABLE void startSetDefaultModel(const ModelInfo &model);
    Q_INVOKABLE void startSetImageModel(const ModelInfo &model);
    Q_INVOKABLE void startAddFallback(const ModelInfo &model);
    Q_INVOKABLE void startAddImageFallback(const ModelInfo &model);
    Q_INVOKABLE void startRemoveFallback(const QString &modelId);
    Q_INVOKABLE void startRemoveImageFallback(const QString &modelId);

    // The model pick lists: from local configuration alone, or merged with
    // the core's model list.
    Q_INVOKABLE void refreshAvailableModelsForCurrentProvider();
    QCoro::Task<> loadModelsForSettings();
    // Gives the composer a model once one is known; a chosen one is never replaced.
    void ensureActiveComposerModel();
    QString activeModelProviderKey() const;
    QList<ProviderModelGroup> localProviderModelGroups() const;
    QList<ModelOption> localModelOptionsForActiveProvider() const;

    // Agents.
    Q_INVOKABLE void loadAvailableAgents();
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
    void ensureMessagesLoaded(const QString &agentId);
    static QList<ChatMessage> stripStaleLoadingEntries(const QList<ChatMessage> &messages);

    // Switching and creating chats.
    QList<ChatMessage> chatMessages() const;
    void switchSession(const QUuid &sessionId);
    void switchSession(const QUuid &sessionId, const QString &agentId);
    Q_INVOKABLE void switchSessionGlobally(const QString &sessionId);
    QUuid createNewSession(const QString &agentId, const std::optional<QString> &projectId = std::nullopt);
    Q_INVOKABLE QString createNewSessionForAgent(const QString &agentId);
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
    Q_INVOKABLE QString exportFileName(const QString &sessionId);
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
    Q_INVOKABLE void attachProject(const QString &folderPath, const QString &agentId);
    Q_INVOKABLE void revealProjectInFinder(const QString &projectId);
    Q_INVOKABLE void toggleProjectCollapse(const QString &agentId, const QString &projectId);
    Q_INVOKABLE void removeProject(const QString &projectId, const QString &agentId);
    Q_INVOKABLE void removeDeletedAgentState(const QString &agentId);

    // What the chat controller reaches of the dashboard.
    QString selectedAgentId() const override;
    void setSelectedAgentId(const QString &agentId) override;
    std::optional<QUuid> selectedSessionId(const QString &agentId) const override;
    std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages) override;
    QString agentDisplayName(const QString &agentId) const override;
    QObject *collabViewModel() const override { return nullptr; }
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
    void membershipManagerChanged();
    void authManagerChanged();
    void budgetSnapshotsChanged();
    void selectedTabChanged();
    void isPerformingActionChanged();
    void toastsChanged();
    void editedFieldsChanged();
    void configuredCustomProvidersChanged();
    void providerWriteStateChanged();
    void gatewayLogsChanged();
    void inspectorFileOpenRequestChanged();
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
    // A rewound message's edited text, to be sent as a new turn of the active chat.
    void rewindResendRequested(const QString &text, const QList<QUrl> &attachments);

private:
    void wireChildren();
    SubAgentsPageModel *newSubAgentsPage();
    void setUpTimeline();
    void publishTimelineSelection();
    std::optional<qsizetype> currentHistoryTailLimit() const;
    void followServiceStatus();
    void markUnreadIfOutOfSight(const QUuid &sessionId);
    void updateActivityAssertion(bool active);
    void handleSystemWillSleep();
    void handleSystemDidWake();
    static bool hasActiveRun(const TaskActivityState &tasks);
    void setIsPerformingAction(bool value);
    QCoro::Task<> changeCronJob(CronJobCommands::Change change, CronJobInfo job);
    QCoro::Task<> submitCronJobDraft();
    template <typename Action>
    QCoro::Task<> runServiceAction(Action action, const char *successKey, const char *failureKey);

    const QSet<QString> &reasoningCapableModelIds() const;
    QCoro::Task<> changeModels(CoreModelCommands::Change change, QString modelId);
    std::optional<QList<PresetModel>> hostedPresetModels() const;

    void applyEditedProviderConfigurationToSettings();
    void applyCustomProviderRegistryToSettings();
    void writeProviderFormToSettings();
    bool writeHostedProvider(const QString &apiKey);
    void setIsPersistingProviderConfiguration(bool value);
    void setIsFetchingProviderModels(bool value);
    void removeCustomProviderByKey(const QString &key);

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
    CronJobsViewModel *m_cronJobsViewModel;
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
    std::unique_ptr<MarketplaceCatalog> m_marketplaceCatalog;
    MarketplaceViewModel *m_marketplace = nullptr;
    StatusSummaryViewModel *m_statusSummaryViewModel = nullptr;
    AgentSettingsEditor *m_agentSettings = nullptr;
    SubAgentsPageModel *m_createAgentSheet = nullptr;
    ProjectWorkspaceService m_projectWorkspaceService;
    QPointer<QObject> m_membershipManager; // weak: owned by the application
    QPointer<AuthManager> m_authManager;   // weak: owned by the application
    BudgetService *m_budgetService = nullptr;
    BudgetPageModel *m_budgetPage = nullptr;
    QPointer<QObject> m_budgetRuleSheet;
    QList<BudgetRule> m_budgetRules;
    QList<BudgetSnapshot> m_budgetSnapshots;
    bool m_isLoadingBudgets = false;
    std::unique_ptr<ProviderPresetManager> m_presetManager;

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
    QString m_editedPort;
    QString m_editedAuthToken;
    QString m_editedModelBaseUrl;
    QString m_editedModelApiKey;
    QString m_editedSelectedProviderKey;
    QString m_editedProviderApi;
    QList<PresetModel> m_editedConfiguredModels;
    QList<ConfiguredCustomProvider> m_configuredCustomProviders;
    QString m_editedActiveServiceSource;
    QString m_editedQuorvexApiKey;
    bool m_isPersistingProviderConfiguration = false;
    bool m_isFetchingProviderModels = false;
    QStringList m_gatewayLogs;
    bool m_isLoadingLogs = false;
    QTimer *m_logRefreshTimer = nullptr;
    QNetworkAccessManager *m_providerNetwork = nullptr;
    ProviderModelFetchService m_providerModelFetchService;
    quint64 m_modelsLoadSequence = 0;
    quint64 m_modelsForSettingsSequence = 0;
    InspectorFileOpenRequest m_inspectorFileOpenRequest;
    bool m_activityAssertionHeld = false;
    bool m_lastActiveRun = false;
    mutable std::optional<QSet<QString>> m_reasoningCapableModelIds;

    QHash<QString, std::optional<QString>> m_activeProjectIdByAgent;
    QHash<QString, ChatSessionMetadata> m_pendingSessionMetadataByAgent;
    bool m_shouldSuppressNextSessionSwitchBottomScroll = false;

    std::optional<SubAgentInfo> m_selectedAgentDetail;
    bool m_agentSettingsOpen = false;
    QString m_rewindError;
    QString m_composerPrefill;
    mutable DashboardWindowState *m_windowState = nullptr; // made on first use, once the children exist
};
