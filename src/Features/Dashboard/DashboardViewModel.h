#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Core/Command/ServiceStatus.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Pages/DashboardTab.h"
#include "Shared/Models/AgentOption.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Shared/Models/PresetModel.h"

#include <QCoro/QCoroTask>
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
class SelectedAgentSettings;
class BudgetMonitor;
class ChatRewind;
class ChatSessionNavigator;
class CollabEngineHost;
class CoreModelTable;
class ProjectFolders;
class AppSettingsManager;
class ChatComposerState;
class ChatRuntimeState;
class ChatSessionStore;
class ChatViewModel;
class CollabViewModel;
class DashboardWindowState;
class MarketplaceViewModel;
class MembershipManager;
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")
class AuthManager;
Q_MOC_INCLUDE("Core/Auth/AuthManager.h")
class OrvaneService;
class QTimer;
class SessionNavigationState;
class SessionNavigationViewModel;
class SystemSleepMonitor;
class TaskActivityState;

Q_MOC_INCLUDE("Features/Agents/Core/AgentSettingsEditor.h")
Q_MOC_INCLUDE("Features/Dashboard/Window/DashboardWindowState.h")
Q_MOC_INCLUDE("Features/Agents/Marketplace/MarketplaceViewModel.h")

// The main window's central state object, built once per process: the page
// in view, the toasts, the busy mark and the agent settings panel. It holds
// the window's parts the App composition made, keeps the gateway client
// connected while the service runs and loads the agent list.
class DashboardViewModel : public QObject, public ChatNotices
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

    // What the window's composition builds before the dashboard.
    struct WindowParts
    {
        ChatComposerState *composer = nullptr;
        SessionNavigationViewModel *navigation = nullptr;
        GatewayClient *gateway = nullptr;
        SystemSleepMonitor *sleepMonitor = nullptr;
    };
    // What it builds over the dashboard's notices, selection and chat
    // controller, each a child of the dashboard.
    struct AttachedParts
    {
        CoreModelTable *models = nullptr;
        BudgetMonitor *budgets = nullptr;
        MarketplaceViewModel *marketplace = nullptr;
        CollabEngineHost *collab = nullptr;
        ChatRewind *rewind = nullptr;
        SelectedAgentSettings *selectedAgent = nullptr;
        ChatSessionNavigator *sessions = nullptr;
        ChatViewModel *chat = nullptr;
        ProjectFolders *projects = nullptr;
    };

    // Takes ownership of the parts; the window's composition builds them.
    DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings, const WindowParts &parts,
                       QObject *parent = nullptr);
    // Takes the rest of the window's parts and starts following the service and the chats.
    void attach(const AttachedParts &parts);
    ~DashboardViewModel() override;

    void setTimings(const Timings &timings);

    OrvaneService *orvaneService() const;
    ChatViewModel *chatViewModel() const { return m_chatViewModel; }
    SessionNavigationViewModel *sessionNavigationViewModel() const { return m_sessionNavigationViewModel; }
    SessionNavigationState *sessionState() const;
    ChatRuntimeState *chatState() const;
    TaskActivityState *taskState() const;
    // The core's model table and the model pick lists.
    CoreModelTable *models() const { return m_models; }
    // The window's installed skills and catalog, for the composer and the details panel.
    SkillsViewModel *skillsViewModel() const { return m_skillsViewModel; }
    void setSkillsViewModel(SkillsViewModel *skills);

    MembershipManager *membershipManager() const;
    void setMembershipManager(MembershipManager *manager);
    AuthManager *authManager() const;
    void setAuthManager(AuthManager *manager);

    // The budgets the sidebar and pages show.
    BudgetMonitor *budgets() const { return m_budgets; }
    // The sidebar's settings shortcut data, loaded when missing.
    void preloadSettingsShortcutData();

    // Window state.
    DashboardTab selectedTab() const { return m_selectedTab; }
    Q_INVOKABLE void selectTab(DashboardTab tab);
    // The main window's own state (inspector, terminal, title chip, side panel).
    DashboardWindowState *windowState() const;
    // The agent catalogue page and its detail overlay.
    MarketplaceViewModel *marketplace() const { return m_marketplace; }
    AgentSettingsEditor *agentSettings() const;
    // The window took the inspector's file request.
    // Run by the page host when Chat becomes the page: the open chat is read,
    // the agent list reloaded and the agent selected again.
    Q_INVOKABLE void returnToChatPage();
    // Opens the selected agent's workspace folder, creating it when missing.
    Q_INVOKABLE void openSelectedWorkspaceFolder();
    // The window's view came on screen: the chats fill the sidebar when the
    // store has read them; from the window's next frame on (at once for a view
    // in no window on screen) the service is watched until the view is
    // destroyed, the recommended extras are offered once the service runs, and
    // the settings shortcut's data is loaded before its panel first opens.
    Q_INVOKABLE void windowAppeared(QObject *view);
    // The user closed the error alert.
    Q_INVOKABLE void dismissError();



    // Gateway client.
    static GatewayFollowAction gatewayFollowAction(ServiceStatus status, const GatewayConnectionState &connection);

    // Service control and notices.
    bool isPerformingAction() const { return m_isPerformingAction; }
    // Marks the window busy while a page's operation runs.
    void setIsPerformingAction(bool value);
    bool showError() const { return m_showError; }
    QString errorMessage() const { return m_errorMessage; }
    bool showSuccess() const { return m_showSuccess; }
    QString successMessage() const { return m_successMessage; }
    void showErrorMessage(const QString &message) override;
    // The error alert without its time-out: it stays until the user dismisses it.
    void showLastingErrorMessage(const QString &message);
    void showSuccessMessage(const QString &message) override;
    void logChat(const QString &line) override;
    static QString chatLogLine(const QDateTime &now, const QString &text);


    // Agents.
    void loadAvailableAgents();

    // The selected agent's settings and whether their panel is open.
    SelectedAgentSettings *selectedAgent() const { return m_selectedAgent; }
    bool agentSettingsOpen() const;
    void setAgentSettingsOpen(bool open);

    // Which chat of each agent is open, and the chat controller's way to it.
    ChatSessionNavigator *sessions() const { return m_sessions; }


    // Project folders bound to agents.
    ProjectFolders *projects() const { return m_projects; }
    QString localizedText(const QString &key) override;

Q_SIGNALS:
    void skillsViewModelChanged();
    void membershipManagerChanged();
    void authManagerChanged();
    void selectedTabChanged();
    void isPerformingActionChanged();
    void toastsChanged();
    void composerChanged();
    void agentSettingsOpenChanged();
    // After any child whose changes the dashboard forwards changed.
    void changed();

private:
    ChatSessionStore *chatSessionStore() const;
    void wireChildren();
    // The chat controller's runs: their end out of sight, the gateway's state, the selected chat's loading.
    void followChat();
    void followServiceStatus();
    void markUnreadIfOutOfSight(const QUuid &sessionId);
    void updateActivityAssertion(bool active);
    void handleSystemWillSleep();
    void handleSystemDidWake();
    // A collaboration panel that showed when the app ended comes back with
    // the newest collaboration in it.
    void restoreCollabPanel();
    // What windowAppeared starts once the window has drawn its frame.
    void startWindowWork(QObject *view);

    // Owned children.
    ChatComposerState *m_composerState;
    SessionNavigationViewModel *m_sessionNavigationViewModel;
    ChatSessionNavigator *m_sessions = nullptr;
    ChatViewModel *m_chatViewModel = nullptr;
    QPointer<SkillsViewModel> m_skillsViewModel;
    QPointer<OrvaneService> m_orvaneService; // the app may tear it down first
    AppSettingsManager *m_settings;
    GatewayClient *m_gatewayClient = nullptr;
    SystemSleepMonitor *m_sleepMonitor = nullptr;
    MarketplaceViewModel *m_marketplace = nullptr;
    BudgetMonitor *m_budgets = nullptr;
    CoreModelTable *m_models = nullptr;
    CollabEngineHost *m_collab = nullptr;
    ChatRewind *m_rewind = nullptr;
    SelectedAgentSettings *m_selectedAgent = nullptr;
    ProjectFolders *m_projects = nullptr;
    QPointer<QObject> m_membershipManager; // weak: owned by the application
    QPointer<AuthManager> m_authManager;   // weak: owned by the application

    Timings m_timings;
    QTimer *m_errorToastTimer;
    QTimer *m_successToastTimer;

    DashboardTab m_selectedTab = DashboardTab::Chat;
    bool m_isPerformingAction = false;
    bool m_showError = false;
    QString m_errorMessage;
    bool m_showSuccess = false;
    QString m_successMessage;
    bool m_activityAssertionHeld = false;
    bool m_lastActiveRun = false;

    mutable DashboardWindowState *m_windowState = nullptr; // made on first use, once the children exist
};
