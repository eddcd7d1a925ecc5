/*
 * Builds the app's services and view models in dependency order, connects them, and runs the
 * core's check, upgrade and removal as coroutines. The constructor makes what is needed from the
 * start; the web context, file editor, workspace inspector and start-up check are made by their
 * const getters on first call and then kept. The coroutines share one environment probe, whose
 * signals are passed on as changed(). Each coroutine holds a QPointer to this object and tests it
 * after a wait, before it touches a member again.
 */
#include "App/AppServices.h"

#include "App/Composition/ChatComposition.h"
#include "App/Composition/CoreServiceComposition.h"
#include "App/Composition/DashboardComposition.h"
#include "App/Composition/DashboardWindowComposition.h"
#include "App/Composition/FileEditorComposition.h"
#include "App/Composition/HelpComposition.h"
#include "App/Composition/RecommendedExtrasComposition.h"
#include "App/Composition/SkillsComposition.h"
#include "App/Composition/WorkspaceComposition.h"
#include "App/InitialViewModel.h"
#include "App/StartupCoreCheck.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/SystemEnvironment.h"
#include "Core/Install/UninstallManager.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Markdown/MarkdownWebContext.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Features/Help/ViewModels/HelpAssistantWindowController.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Workspace/Inspector/RightInspectorSplitController.h"
#include "Features/Workspace/Inspector/WorkspaceInspector.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QPointer>

// Members are initialised in the order the header declares them, and this list follows that order.
// Each argument has to be declared above its user: the executor before the environment and the
// service, m_window before the core commands and the pages. Moving a field in the header could
// hand an uninitialised pointer to a later constructor.
AppServices::AppServices(QObject *parent)
    : QObject(parent)
    , m_installationState(new InstallationState(this))
    , m_settingsManager(new AppSettingsManager(this))
    , m_commandExecutor(new CommandExecutor(nullptr, this))
    , m_systemEnvironment(new SystemEnvironment(m_commandExecutor, this))
    , m_orvaneService(new OrvaneService(m_commandExecutor, this))
    , m_coreUpgradeCoordinator(new OrvaneCoreUpgradeCoordinator(m_commandExecutor, m_orvaneService, this))
    , m_installationViewModel(new InstallationViewModel(m_installationState, m_systemEnvironment, m_commandExecutor,
                                                        m_orvaneService, this))
    , m_window(makeDashboardWindow(m_orvaneService, m_settingsManager, this))
    , m_dashboardViewModel(m_window.dashboard)
    , m_coreCommands(coreCommandOperations(m_window))
    , m_dashboardPages(makeDashboardPages(m_window, m_coreCommands, m_systemEnvironment, this))
    , m_initialViewModel(new InitialViewModel(this))
    , m_inspectorSplit(new RightInspectorSplitController(this))
    , m_inspectorPane(makeInspectorPane(m_window.windowState, openWorkspaceFolder(m_dashboardViewModel), m_inspectorSplit, this))
    , m_workspaceFilePanels(makeWorkspaceFilePanels(m_window.windowState, m_inspectorPane, this))
    , m_helpAssistant(makeHelpAssistant(m_orvaneService, m_settingsManager, currentPage(m_dashboardViewModel), m_coreCommands, this))
    , m_uninstaller(&UninstallManager::uninstall)
{
    // Runs before the extras bootstrap below, which is handed the same service, so the runtime
    // hooks and token check are set by then.
    connectServiceToProvisioning(m_orvaneService, m_commandExecutor);
    connectChatToTranscripts(m_window.chat);
    SkillsViewModel *skills = m_window.skills;
    connectSaveFailureAlerts(m_window, skills);
    connectSkillsToComposer(skills, m_window.composer->draft(), m_orvaneService);
    RecommendedExtrasPrompt *extrasPrompt = m_window.windowState->recommendedExtras();
    // The bootstrap call is an argument here, so it runs first and its result is what the outer
    // call waits on to show the extras.
    showRecommendedExtrasWhenInstalled(
        startRecommendedExtrasBootstrap(extrasPrompt, m_orvaneService, m_coreCommands, this), skills,
        m_dashboardPages);
    connectChatToImageReview(m_window.chat);
    // Handed over in the body, not when the view model is made: at that point in the list the
    // inspector, file panels and help assistant were not yet initialised.
    m_initialViewModel->setServices(this);
    // Three probe signals end in one changed() without arguments, so a listener has to read the
    // environment again to learn what is different.
    connect(m_systemEnvironment, &SystemEnvironment::nodeInfoChanged, this, &AppServices::changed);
    connect(m_systemEnvironment, &SystemEnvironment::orvaneInfoChanged, this, &AppServices::changed);
    connect(m_systemEnvironment, &SystemEnvironment::isCheckingChanged, this, &AppServices::changed);
}

// The pages call into the dashboard: they go before it.
AppServices::~AppServices()
{
    // The body runs before QObject's destructor deletes the remaining children. A QObject deleted
    // early takes itself off its parent's list, so neither object is deleted twice.
    delete m_workspaceFilePanels;
    delete m_dashboardPages;
}

AgentSettingsEditor *AppServices::agentSettings() const
{
    return m_window.selectedAgent->editor();
}

MarkdownWebContext *AppServices::markdownWebContext() const
{
    // The getter is const but fills a mutable cache, and the new object needs a non-const owner,
    // hence the cast. Later calls return the same pointer, as the CONSTANT property promises.
    if (!m_markdownWebContext)
        m_markdownWebContext = new MarkdownWebContext(const_cast<AppServices *>(this));
    return m_markdownWebContext;
}

FileEditorViewModel *AppServices::fileEditor() const
{
    // The first call also makes the web context if nothing has asked for it yet, so it can start
    // the web engine.
    if (!m_fileEditor)
        m_fileEditor = makeFileEditor(markdownWebContext(), const_cast<AppServices *>(this));
    return m_fileEditor;
}

WorkspaceInspector *AppServices::workspaceInspector() const
{
    // Asking for the inspector makes the editor, and through it the web context. The pane is
    // connected to the editor inside this guard so that the connection is made once, however often
    // the property is read.
    if (!m_workspaceInspector) {
        FileEditorViewModel *editor = fileEditor();
        connectInspectorPaneToEditor(m_inspectorPane, editor);
        m_workspaceInspector = new WorkspaceInspector(m_inspectorSplit, m_inspectorPane, m_workspaceFilePanels, editor,
                                                      const_cast<AppServices *>(this));
    }
    return m_workspaceInspector;
}

QCoro::Task<void> AppServices::ensureOrvaneCoreIsCurrent()
{
    QPointer<AppServices> self(this);
    co_await m_coreUpgradeCoordinator->ensureBundledCoreIsCurrent(false);
    // If this object was destroyed during the upgrade, m_orvaneService may not be read any more.
    if (!self)
        co_return;
    co_await m_orvaneService->applySessionIsolationIfNeeded();
}

QCoro::Task<bool> AppServices::checkInstalledCore()
{
    QPointer<AppServices> self(this);
    co_await m_systemEnvironment->detectOrvane();
    // The order of the test matters: a null self ends it before m_systemEnvironment is read.
    if (!self || !m_systemEnvironment->hasOrvane())
        co_return false;
    co_await ensureOrvaneCoreIsCurrent();
    // Still true, because the result tells what the first probe found, and that probe did find a
    // core.
    if (!self)
        co_return true;
    // The upgrade may have changed what is installed, so the environment is read again; the
    // outcome of this second probe does not alter the result.
    co_await m_systemEnvironment->detectOrvane();
    co_return true;
}

StartupCoreCheck *AppServices::startupCoreCheck() const
{
    // One kept object gives all callers the same hasStarted() state. With a second instance, a
    // check already under way would go unnoticed and the commands would run twice.
    if (!m_startupCoreCheck) {
        auto *services = const_cast<AppServices *>(this);
        m_startupCoreCheck = new StartupCoreCheck([services] { return services->checkInstalledCore(); }, services);
    }
    return m_startupCoreCheck;
}

QCoro::Task<void> AppServices::ensureBundledCoreForInstalledOrvane()
{
    QPointer<AppServices> self(this);
    StartupCoreCheck *startCheck = startupCoreCheck();
    // Both branches yield whether the first probe found a core. The direct run does not go through
    // startCheck, so it does not count as the start's check.
    const bool found = startCheck->hasStarted() ? co_await startCheck->result() : co_await checkInstalledCore();
    if (!self || !found)
        co_return;
    co_await m_orvaneService->fetchVersion();
}

QCoro::Task<void> AppServices::uninstallCore()
{
    QPointer<AppServices> self(this);
    // Calling an empty std::function throws, so with no routine set the removal is skipped and
    // only the probes run.
    if (m_uninstaller)
        co_await m_uninstaller();
    if (!self)
        co_return;
    // The routine returns no result; the two probes find out what is left, first the runtime and
    // then the core.
    co_await m_systemEnvironment->detectNode();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectOrvane();
}
