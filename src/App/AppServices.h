#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "App/Composition/DashboardWindow.h"
#include "Core/Command/CoreCommandOperations.h"

#include <QCoro/QCoroTask>

class AgentSettingsEditor;
class AppSettingsManager;
class CommandExecutor;
class DashboardPages;
class DashboardSidebarActions;
class DashboardSidebarState;
class SidebarViewState;
class SubAgentsPageModel;
class DashboardViewModel;
class DashboardWindowState;
class MarketplaceViewModel;
class FileEditorViewModel;
class InitialViewModel;
class InstallationState;
class InstallationViewModel;
class MarkdownWebContext;
class OrvaneCoreUpgradeCoordinator;
class OrvaneService;
class StartupCoreCheck;
class SystemEnvironment;
class WorkspaceFilePanels;
class RightInspectorSplitController;
class WorkspaceInspector;
class WorkspaceInspectorPaneViewModel;
class HelpAssistantWindowController;

Q_MOC_INCLUDE("Core/Command/CommandExecutor.h")
Q_MOC_INCLUDE("Core/Command/OrvaneService.h")
Q_MOC_INCLUDE("Core/Install/SystemEnvironment.h")
Q_MOC_INCLUDE("App/InitialViewModel.h")
Q_MOC_INCLUDE("Features/Markdown/MarkdownWebContext.h")
Q_MOC_INCLUDE("Features/Dashboard/DashboardPages.h")
Q_MOC_INCLUDE("Features/Dashboard/DashboardViewModel.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/DashboardSidebarActions.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/DashboardSidebarState.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/SidebarViewState.h")
Q_MOC_INCLUDE("Features/Agents/SubAgents/SubAgentsPageModel.h")
Q_MOC_INCLUDE("Features/Agents/Core/AgentSettingsEditor.h")
Q_MOC_INCLUDE("Features/Agents/Marketplace/MarketplaceViewModel.h")
Q_MOC_INCLUDE("Features/Dashboard/Window/DashboardWindowState.h")
Q_MOC_INCLUDE("Features/FileEditor/ViewModels/FileEditorViewModel.h")
Q_MOC_INCLUDE("Features/Installation/InstallationState.h")
Q_MOC_INCLUDE("Features/Installation/InstallationViewModel.h")
Q_MOC_INCLUDE("Shared/Models/AppSettingsManager.h")
Q_MOC_INCLUDE("Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h")
Q_MOC_INCLUDE("Features/Help/ViewModels/HelpAssistantWindowController.h")
Q_MOC_INCLUDE("Features/Workspace/Inspector/WorkspaceInspector.h")

// Builds and wires the core services once per process.
class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(InstallationState *installationState READ installationState CONSTANT)
    Q_PROPERTY(AppSettingsManager *settingsManager READ settingsManager CONSTANT)
    Q_PROPERTY(CommandExecutor *commandExecutor READ commandExecutor CONSTANT)
    Q_PROPERTY(SystemEnvironment *systemEnvironment READ systemEnvironment CONSTANT)
    Q_PROPERTY(OrvaneService *orvaneService READ orvaneService CONSTANT)
    Q_PROPERTY(InstallationViewModel *installationViewModel READ installationViewModel CONSTANT)
    Q_PROPERTY(DashboardViewModel *dashboardViewModel READ dashboardViewModel CONSTANT)
    Q_PROPERTY(DashboardPages *dashboardPages READ dashboardPages CONSTANT)
    Q_PROPERTY(DashboardSidebarState *sidebarState READ sidebarState CONSTANT)
    Q_PROPERTY(DashboardSidebarActions *sidebarActions READ sidebarActions CONSTANT)
    Q_PROPERTY(SidebarViewState *sidebarViewState READ sidebarViewState CONSTANT)
    Q_PROPERTY(SubAgentsPageModel *createAgentSheet READ createAgentSheet CONSTANT)
    Q_PROPERTY(DashboardWindowState *windowState READ windowState CONSTANT)
    Q_PROPERTY(MarketplaceViewModel *marketplace READ marketplace CONSTANT)
    Q_PROPERTY(AgentSettingsEditor *agentSettings READ agentSettings CONSTANT)
    Q_PROPERTY(InitialViewModel *initialViewModel READ initialViewModel CONSTANT)
    Q_PROPERTY(MarkdownWebContext *markdownWebContext READ markdownWebContext CONSTANT)
    Q_PROPERTY(FileEditorViewModel *fileEditor READ fileEditor CONSTANT)
    Q_PROPERTY(WorkspaceFilePanels *workspaceFilePanels READ workspaceFilePanels CONSTANT)
    Q_PROPERTY(HelpAssistantWindowController *helpAssistant READ helpAssistant CONSTANT)
    Q_PROPERTY(WorkspaceInspector *workspaceInspector READ workspaceInspector CONSTANT)

public:
    explicit AppServices(QObject *parent = nullptr);
    ~AppServices() override;

    InstallationState *installationState() const { return m_installationState; }
    AppSettingsManager *settingsManager() const { return m_settingsManager; }
    CommandExecutor *commandExecutor() const { return m_commandExecutor; }
    SystemEnvironment *systemEnvironment() const { return m_systemEnvironment; }
    OrvaneService *orvaneService() const { return m_orvaneService; }
    OrvaneCoreUpgradeCoordinator *coreUpgradeCoordinator() const { return m_coreUpgradeCoordinator; }
    InstallationViewModel *installationViewModel() const { return m_installationViewModel; }
    DashboardViewModel *dashboardViewModel() const { return m_dashboardViewModel; }
    // The main window's parts, as the pages' compositions took them.
    const DashboardWindow &dashboardWindow() const { return m_window; }
    DashboardSidebarState *sidebarState() const { return m_window.sidebarState; }
    DashboardSidebarActions *sidebarActions() const { return m_window.sidebarActions; }
    SidebarViewState *sidebarViewState() const { return m_window.sidebarViewState; }
    SubAgentsPageModel *createAgentSheet() const { return m_window.createAgentSheet; }
    DashboardWindowState *windowState() const { return m_window.windowState; }
    MarketplaceViewModel *marketplace() const { return m_window.marketplace; }
    // The selected agent's settings editor, for its panel beside the chat.
    AgentSettingsEditor *agentSettings() const;
    DashboardPages *dashboardPages() const { return m_dashboardPages; }
    InitialViewModel *initialViewModel() const { return m_initialViewModel; }
    // The inspector's outputs and project files panels over the window's
    // workspace folder, opening files in the inspector.
    WorkspaceFilePanels *workspaceFilePanels() const { return m_workspaceFilePanels; }
    HelpAssistantWindowController *helpAssistant() const { return m_helpAssistant; }
    // The inspector pane's detail state over the window's folder.
    WorkspaceInspectorPaneViewModel *inspectorPane() const { return m_inspectorPane; }
    // The workspace area as the window shows it, with the file editor; made
    // on first use, like the editor.
    WorkspaceInspector *workspaceInspector() const;
    // The one web context of the chat's answers. Made on first use: it starts
    // the web engine, which only the app (not every test) has set up.
    MarkdownWebContext *markdownWebContext() const;
    // The inspector's file editor, over the same web context; made on first use.
    FileEditorViewModel *fileEditor() const;

    // Brings the installed core to the shipped version, then applies the
    // session-isolation settings.
    QCoro::Task<void> ensureOrvaneCoreIsCurrent();
    // Probes for the core and, when one is found, brings it current and
    // probes again; resolves to whether the first probe found one.
    QCoro::Task<bool> checkInstalledCore();
    // This start's run of checkInstalledCore, shared by the first route and
    // the bundled-core check.
    StartupCoreCheck *startupCoreCheck() const;
    // The start-up core check, then the core's version: nothing when no core
    // is installed. Waits for the start's core check when one has begun
    // rather than running the commands again.
    QCoro::Task<void> ensureBundledCoreForInstalledOrvane();
    // Removes the core and its runtime, keeping the user's data; then probes again.
    QCoro::Task<void> uninstallCore();

    // Replaces the uninstall routine (tests).
    void setUninstaller(std::function<QCoro::Task<void>()> uninstaller) { m_uninstaller = std::move(uninstaller); }

Q_SIGNALS:
    // Re-announces every change of the environment probe.
    void changed();

private:
    InstallationState *m_installationState;
    AppSettingsManager *m_settingsManager;
    CommandExecutor *m_commandExecutor;
    SystemEnvironment *m_systemEnvironment;
    OrvaneService *m_orvaneService;
    OrvaneCoreUpgradeCoordinator *m_coreUpgradeCoordinator;
    InstallationViewModel *m_installationViewModel;
    DashboardWindow m_window;
    DashboardViewModel *m_dashboardViewModel;
    CoreCommandOperations m_coreCommands;
    DashboardPages *m_dashboardPages;
    InitialViewModel *m_initialViewModel;
    RightInspectorSplitController *m_inspectorSplit;
    WorkspaceInspectorPaneViewModel *m_inspectorPane;
    WorkspaceFilePanels *m_workspaceFilePanels;
    HelpAssistantWindowController *m_helpAssistant;
    mutable MarkdownWebContext *m_markdownWebContext = nullptr;
    mutable FileEditorViewModel *m_fileEditor = nullptr;
    mutable WorkspaceInspector *m_workspaceInspector = nullptr;
    mutable StartupCoreCheck *m_startupCoreCheck = nullptr;
    std::function<QCoro::Task<void>()> m_uninstaller;
};
