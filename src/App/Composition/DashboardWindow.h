#pragma once

#include <memory>

class AccountManagers;
class AppSettingsManager;
class BudgetMonitor;
class ChatComposerState;
class ChatRewind;
class ChatSessionNavigator;
class ChatViewModel;
class CollabEngineHost;
class CoreModelTable;
class DashboardSidebarActions;
class DashboardSidebarState;
class DashboardViewModel;
class DashboardWindowState;
class GatewayClient;
class MarketplaceViewModel;
class OrvaneService;
class ProjectFolders;
class ProviderPresetManager;
class SelectedAgentSettings;
class SelectedChatTimeline;
class SessionDetailsPanelModel;
class SessionNavigationViewModel;
class SessionsSummaryLoader;
class SidebarViewState;
class SkillsViewModel;
class SubAgentsPageModel;
class SystemSleepMonitor;

// The main window's parts as its composition made them, for the pages'
// compositions to take what each needs. The dashboard owns every QObject of
// them but the service and the settings; it is the window's state and its
// parts' parent.
struct DashboardWindow
{
    DashboardViewModel *dashboard = nullptr;
    OrvaneService *service = nullptr;
    AppSettingsManager *settings = nullptr;
    ChatComposerState *composer = nullptr;
    SessionNavigationViewModel *navigation = nullptr;
    GatewayClient *gateway = nullptr;
    SystemSleepMonitor *sleepMonitor = nullptr;
    std::shared_ptr<const ProviderPresetManager> presets;
    ChatSessionNavigator *sessions = nullptr;
    ChatViewModel *chat = nullptr;
    ProjectFolders *projects = nullptr;
    CoreModelTable *models = nullptr;
    SessionsSummaryLoader *sessionsSummary = nullptr;
    // The signed-in account's managers, handed in once the app has made them.
    AccountManagers *accounts = nullptr;
    SkillsViewModel *skills = nullptr;
    // Inspector, terminal, title chip, collaboration panel and settings presentation.
    DashboardWindowState *windowState = nullptr;
    BudgetMonitor *budgets = nullptr;
    CollabEngineHost *collab = nullptr;
    ChatRewind *rewind = nullptr;
    MarketplaceViewModel *marketplace = nullptr;
    SelectedAgentSettings *selectedAgent = nullptr;
    SubAgentsPageModel *createAgentSheet = nullptr;
    SelectedChatTimeline *chatTimeline = nullptr;
    SessionDetailsPanelModel *sessionDetails = nullptr;
    DashboardSidebarState *sidebarState = nullptr;
    DashboardSidebarActions *sidebarActions = nullptr;
    SidebarViewState *sidebarViewState = nullptr;
};
