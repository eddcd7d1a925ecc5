#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Core/Command/ServiceStatus.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Pages/DashboardTab.h"
#include "Shared/Models/AgentOption.h"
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

class AccountManagers;
class AppSettingsManager;
class BudgetMonitor;
class ChatComposerState;
class ChatRewind;
class ChatSessionNavigator;
class ChatViewModel;
class CollabEngineHost;
class CoreModelTable;
class DashboardWindowState;
class OrvaneService;
class ProjectFolders;
class QTimer;
class SelectedAgentSettings;
class SessionNavigationState;
class SessionNavigationViewModel;
class SystemSleepMonitor;
class TaskActivityState;

// The main window's central state object, built once per process: the page
// in view, the toasts, the busy mark and the agent settings panel. It is the
// parent of the window's parts the App composition made, keeps the gateway
// client connected while the service runs and loads the agent list.
class DashboardViewModel : public QObject, public ChatNotices
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(DashboardTabs::DashboardTab selectedTab READ selectedTab WRITE selectTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY toastsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY toastsChanged)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY toastsChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY toastsChanged)
    Q_PROPERTY(bool agentSettingsOpen READ agentSettingsOpen WRITE setAgentSettingsOpen NOTIFY agentSettingsOpenChanged)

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
        AccountManagers *accounts = nullptr;
        DashboardWindowState *windowState = nullptr;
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

    // Window state.
    DashboardTab selectedTab() const { return m_selectedTab; }
    Q_INVOKABLE void selectTab(DashboardTab tab);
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
    // The window's views are about to be made (the router prepares the
    // dashboard's route): the agents are listed now, while the main thread
    // waits for the views' files to compile, and the views' appearance that
    // follows does not list them again.
    void windowWillAppear();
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

    // Whether the selected agent's settings panel is open.
    bool agentSettingsOpen() const;
    void setAgentSettingsOpen(bool open);

    QString localizedText(const QString &key) override;

Q_SIGNALS:
    void selectedTabChanged();
    void isPerformingActionChanged();
    void toastsChanged();
    void agentSettingsOpenChanged();
    // After any child whose changes the dashboard forwards changed.
    void changed();

private:
    SessionNavigationState *sessionState() const;
    TaskActivityState *taskState() const;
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
    // The sidebar's settings shortcut data, loaded when missing.
    void preloadSettingsShortcutData();

    // Owned children.
    SessionNavigationViewModel *m_sessionNavigationViewModel;
    ChatSessionNavigator *m_sessions = nullptr;
    ChatViewModel *m_chatViewModel = nullptr;
    QPointer<OrvaneService> m_orvaneService; // the app may tear it down first
    AppSettingsManager *m_settings;
    GatewayClient *m_gatewayClient = nullptr;
    SystemSleepMonitor *m_sleepMonitor = nullptr;
    BudgetMonitor *m_budgets = nullptr;
    AccountManagers *m_accounts = nullptr;
    DashboardWindowState *m_windowState = nullptr;
    CoreModelTable *m_models = nullptr;
    CollabEngineHost *m_collab = nullptr;
    ChatRewind *m_rewind = nullptr;
    SelectedAgentSettings *m_selectedAgent = nullptr;
    ProjectFolders *m_projects = nullptr;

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
    bool m_agentsListedForWindow = false;
};
