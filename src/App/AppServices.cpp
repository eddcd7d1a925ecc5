#include "App/AppServices.h"

#include "App/InitialViewModel.h"
#include "App/RecommendedExtrasBootstrap.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/ForceRepairReport.h"
#include "Core/Command/NodeRuntimeHooks.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Gateway/GatewayTokenCheck.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneCoreManifest.h"
#include "Core/Install/SystemEnvironment.h"
#include "Core/Install/UninstallManager.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Attachments/ImageReviewRun/LocalImageReviewBatchRun.h"
#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"
#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Chat/Markdown/MarkdownWebContext.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Channels/ViewModels/ChannelListViewModel.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Channels/Services/ProcessWeixinLoginChild.h"
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Help/Services/HelpAgentSetup.h"
#include "Features/Help/ViewModels/HelpAssistantWindowController.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/Transcripts/StoppedRunTranscriptIsolation.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Features/Workspace/Inspector/RightInspectorSplitController.h"
#include "Features/Workspace/Inspector/WorkspaceInspector.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"
#include "Localization/I18n.h"
#include "Platform/FileOpener.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

namespace {
std::optional<NodeRuntimeRequirementCheck> bundledNodeRequirement()
{
    const auto manifest = OrvaneCoreManifest::loadBundled();
    const auto requirement = manifest ? manifest->nodeRuntimeRequirement() : std::nullopt;
    if (!requirement)
        return std::nullopt;
    return NodeRuntimeRequirementCheck{requirement->displayText, [requirement = *requirement](const std::optional<QString> &version) {
                                           return requirement.isSatisfied(version);
                                       }};
}

QCoro::Task<std::expected<void, QString>> installBundledNode(QPointer<CommandExecutor> commandExecutor)
{
    NodeInstaller installer(commandExecutor);
    const auto result = co_await installer.installBundledNode();
    if (!result)
        co_return std::unexpected(result.error().localizedDescription());
    co_return {};
}

// The service layer sits below provisioning and the string tables; hand it
// what it needs of them.
void connectServiceToProvisioning(OrvaneService *service, CommandExecutor *commandExecutor)
{
    NodeRuntimeHooks hooks;
    hooks.requirement = &bundledNodeRequirement;
    hooks.installBundledNode = [commandExecutor = QPointer<CommandExecutor>(commandExecutor)] {
        return installBundledNode(commandExecutor);
    };
    service->setNodeRuntimeHooks(std::move(hooks));
    ForceRepairReport::setTranslator([](const QString &key, const QStringList &arguments) {
        QVariantList values;
        for (const QString &argument : arguments)
            values.append(argument);
        return I18n::format(key, std::nullopt, values);
    });
}

StoppedRunIsolationOutcome isolateStoppedRun(const QString &sessionKey, const QString &idempotencyKey)
{
    using Kind = StoppedRunTranscriptIsolation::Outcome::Kind;
    const auto outcome = StoppedRunTranscriptIsolation::isolate(HomeDirectory::orvaneDirectory(), sessionKey,
                                                                idempotencyKey, {});
    switch (outcome.kind) {
    case Kind::isolated:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::isolated);
    case Kind::alreadyIsolated:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::alreadyIsolated);
    case Kind::sessionAdvanced:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::skippedSessionAdvanced);
    case Kind::failed:
        break;
    }
    return StoppedRunIsolationOutcome::failure(outcome.message);
}

// The chat layer sits below the core's transcripts: a stopped run is cut off
// the transcript by the session operations.
void connectChatToTranscripts(DashboardViewModel *dashboard)
{
    dashboard->chatViewModel()->setStoppedRunIsolator(&isolateStoppedRun);
}

// The batch run drives the chat controller, so it sits above the chat layer
// and is handed to it here: turns of many images, or of images to review,
// run as local image review batches.
void connectChatToImageReview(ChatViewModel *chat)
{
    chat->setLocalImageReviewBatchRunner(std::make_shared<LocalImageReviewBatchRun>(*chat));
}

// A service that is gone runs nothing: the result says so.
QCoro::Task<ShellResult> runCoreCommand(QPointer<OrvaneService> service, QString command, double timeoutSeconds)
{
    if (!service)
        co_return ShellResult{};
    auto run = service->runCommandDetailed(command, timeoutSeconds);
    co_return co_await std::move(run);
}

// The window's busy mark, followed by a page that shows it.
template <typename Page>
void followPerformingAction(DashboardViewModel *dashboard, Page *page)
{
    page->setPerformingAction(dashboard->isPerformingAction());
    QObject::connect(dashboard, &DashboardViewModel::isPerformingActionChanged, page,
                     [dashboard, page] { page->setPerformingAction(dashboard->isPerformingAction()); });
}

CronPageViewModel *makeCronPage(DashboardViewModel *dashboard, QObject *owner)
{
    CronPageOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    operations.saveConversation = [dashboard](const QString &name, const QString &agentId, const QUuid &sessionId) {
        dashboard->saveCronConversation(name, agentId, sessionId);
    };
    operations.agentName = [dashboard](const QString &agentId) { return dashboard->agentDisplayName(agentId); };
    operations.conversationTitle = [dashboard](const QUuid &sessionId) {
        return dashboard->cronConversationTitle(sessionId);
    };
    operations.openConversation = [dashboard](const CronJobInfo &job) { dashboard->openCronConversation(job); };
    operations.loadAgents = [dashboard] {
        dashboard->loadAvailableAgents();
        return dashboard->sessionState()->availableAgents();
    };
    operations.setBusy = [dashboard](bool busy) { dashboard->setIsPerformingAction(busy); };
    operations.showError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    operations.showSuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    auto *page = new CronPageViewModel(std::move(operations), owner);
    followPerformingAction(dashboard, page);
    return page;
}

BudgetPageViewModel *makeBudgetPage(DashboardViewModel *dashboard, QObject *owner)
{
    BudgetPageOperations operations;
    operations.refresh = [dashboard] { return dashboard->loadBudgets(); };
    operations.publishRules = [dashboard] { dashboard->syncBudgetRules(); };
    operations.loadAgents = [dashboard] {
        dashboard->loadAvailableAgents();
        return dashboard->sessionState()->availableAgents();
    };
    auto *page = new BudgetPageViewModel(dashboard->budgetService(), std::move(operations), owner);
    const auto showSnapshots = [dashboard, page] {
        page->contents()->setSnapshots(dashboard->budgetSnapshots());
        page->setLoadingBudgets(dashboard->isLoadingBudgets());
    };
    const auto showRules = [dashboard, page] { page->contents()->setRules(dashboard->budgetRules()); };
    showSnapshots();
    showRules();
    QObject::connect(dashboard, &DashboardViewModel::budgetSnapshotsChanged, page, showSnapshots);
    QObject::connect(dashboard, &DashboardViewModel::budgetRulesChanged, page, showRules);
    return page;
}

// The sheet reads the outcome from the list it loads again.
QCoro::Task<> installChannelPlugin(QPointer<PluginListViewModel> plugins, QString spec)
{
    if (plugins)
        co_await plugins->installPluginAndReturnSuccess(std::move(spec), false);
}

// The login's trace goes to the app's own log folder, never to a shared one.
QString weixinLoginTracePath()
{
    return QDir(HomeDirectory::appDataDirectory()).filePath(QStringLiteral("logs/weixin-login.log"));
}

WeixinChannelViewModel *makeWeixinLogin(QObject *owner)
{
    WeixinLoginOperations operations;
    operations.enrichedPath = &OrvaneService::buildEnrichedPath;
    operations.makeChild = [](const QString &line, const QString &pathValue) -> WeixinLoginChild * {
        return new ProcessWeixinLoginChild(line, pathValue);
    };
    operations.tracePath = &weixinLoginTracePath;
    return new WeixinChannelViewModel(std::move(operations), owner);
}

// The one channel list, shown by the channels and status pages.
ChannelsPageViewModel *makeChannelsPage(DashboardViewModel *dashboard, PluginListViewModel *plugins, QObject *owner)
{
    ChannelsPageOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    operations.configPath = &AppSettingsManager::defaultConfigPath;
    operations.setBusy = [dashboard](bool busy) { dashboard->setIsPerformingAction(busy); };
    operations.showError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    operations.showSuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.loadPlugins = [plugins] { return plugins->loadPlugins(); };
    operations.installedPlugins = [plugins] { return plugins->plugins(); };
    operations.installPlugin = [plugins](QString spec) { return installChannelPlugin(plugins, std::move(spec)); };
    operations.installWeixinPlugin = [plugins] { return plugins->installWeixinPlugin(); };
    auto *page = new ChannelsPageViewModel(new ChannelListViewModel(owner), makeWeixinLogin(owner),
                                           std::move(operations), owner);
    followPerformingAction(dashboard, page);
    QObject::connect(plugins, &PluginListViewModel::pluginsChanged, page, &ChannelsPageViewModel::pluginsChanged);
    return page;
}

// Each load starts before any is awaited, so their commands run side by side.
QCoro::Task<> loadStatusCards(QPointer<DashboardViewModel> dashboard, QPointer<CronPageViewModel> cron,
                              QPointer<ChannelsPageViewModel> channels)
{
    auto sessions = dashboard->loadSessionsSummary();
    auto channelList = channels->loadChannels();
    auto jobs = cron->loadJobs();
    co_await std::move(sessions);
    co_await std::move(channelList);
    co_await std::move(jobs);
}

StatusPageViewModel *makeStatusPage(DashboardViewModel *dashboard, CronPageViewModel *cron,
                                    ChannelsPageViewModel *channels, SystemEnvironment *environment, QObject *owner)
{
    StatusPageOperations operations;
    operations.startService = [dashboard] { return dashboard->startService(); };
    operations.stopService = [dashboard] { return dashboard->stopService(); };
    operations.restartService = [dashboard] { return dashboard->restartService(); };
    operations.safeRepairService = [dashboard] { return dashboard->safeRepairService(); };
    operations.forceRepairService = [dashboard] { return dashboard->forceRepairService(); };
    operations.loadCards = [dashboard, cron, channels] { return loadStatusCards(dashboard, cron, channels); };
    operations.loadBudgets = [dashboard] { return dashboard->loadBudgets(); };
    auto *page = new StatusPageViewModel(dashboard->statusSummaryViewModel(), cron->jobs(), channels->channels(),
                                         environment, std::move(operations), owner);
    page->follow(dashboard->orvaneService());
    followPerformingAction(dashboard, page);
    QObject::connect(dashboard, &DashboardViewModel::budgetSnapshotsChanged, page,
                     [dashboard, page] { page->setBudgetSnapshots(dashboard->budgetSnapshots()); });
    return page;
}

QCoro::Task<std::optional<QStringList>> readGatewayLogs(QPointer<OrvaneService> service, int lineCount)
{
    if (!service)
        co_return std::nullopt;
    auto read = service->readGatewayLogs(lineCount);
    co_return co_await std::move(read);
}

LogsPageViewModel *makeLogsPage(DashboardViewModel *dashboard, QObject *owner)
{
    LogsPageOperations operations;
    operations.readLogs = [dashboard](int lineCount) {
        return readGatewayLogs(dashboard->orvaneService(), lineCount);
    };
    operations.openLogFile = [dashboard] {
        if (OrvaneService *service = dashboard->orvaneService())
            service->openLogs();
    };
    operations.showSuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    return new LogsPageViewModel(std::move(operations), owner);
}

ProviderSettingsForm *makeSettingsForm(DashboardViewModel *dashboard, QObject *owner)
{
    ProviderSettingsFormOperations operations;
    operations.setPerformingAction = [dashboard](bool performing) { dashboard->setIsPerformingAction(performing); };
    operations.showError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    operations.showSuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.reloadAgents = [dashboard] { dashboard->loadAvailableAgents(); };
    operations.loadModels = [dashboard] { return dashboard->loadModels(); };
    operations.loadModelsForSettings = [dashboard] { return dashboard->loadModelsForSettings(); };
    operations.refreshAvailableModels = [dashboard] { dashboard->refreshAvailableModelsForCurrentProvider(); };
    operations.isServiceRunning = [dashboard] {
        const OrvaneService *service = dashboard->orvaneService();
        return service && service->status() == ServiceStatus::Running;
    };
    operations.restartService = [dashboard] { return dashboard->restartService(); };
    auto *form =
        new ProviderSettingsForm(dashboard->settings(), std::move(operations), dashboard->presetManager(), owner);
    form->setMembershipManager(dashboard->membershipManager());
    QObject::connect(dashboard, &DashboardViewModel::membershipManagerChanged, form,
                     [dashboard, form] { form->setMembershipManager(dashboard->membershipManager()); });
    followPerformingAction(dashboard, form);
    dashboard->setProviderSettingsForm(form);
    return form;
}

ModelsPageViewModel *makeModelsPage(DashboardViewModel *dashboard, QObject *owner)
{
    ModelsPageOperations operations;
    operations.loadModels = [dashboard] { return dashboard->loadModels(); };
    operations.changeModels = [dashboard](CoreModelCommands::Change change, QString modelId) {
        return dashboard->changeModels(change, std::move(modelId));
    };
    auto *page = new ModelsPageViewModel(dashboard->modelSettingsViewModel(), std::move(operations), owner);
    followPerformingAction(dashboard, page);
    return page;
}

// The chat selection and the rewind live with the dashboard; the page reads
// them through its operations and hears of each change from the dashboard.
ChatPageViewModel *makeChatPage(DashboardViewModel *dashboard, QObject *owner)
{
    ChatPageOperations operations;
    operations.activeSessionId = [dashboard] { return dashboard->currentActiveSessionId(); };
    operations.messageCount = [dashboard] { return dashboard->currentMessageCount(); };
    operations.hiddenEarlierCount = [dashboard] { return dashboard->hiddenEarlierCount(); };
    operations.loadEarlierMessages = [dashboard] { dashboard->loadEarlierMessages(); };
    operations.supportedComposerEfforts = [dashboard] { return dashboard->supportedComposerEffortRawValues(); };
    operations.rewindToMessage = [dashboard](const QString &messageId, const QString &replacementText) {
        dashboard->rewindToMessage(messageId, replacementText);
    };
    operations.rewindError = [dashboard] { return dashboard->rewindError(); };
    operations.setRewindError = [dashboard](const QString &error) { dashboard->setRewindError(error); };
    operations.composerPrefill = [dashboard] { return dashboard->composerPrefill(); };
    operations.setComposerPrefill = [dashboard](const QString &text) { dashboard->setComposerPrefill(text); };
    operations.previewFileInInspector = [dashboard](const QString &path) { dashboard->previewFileInInspector(path); };
    operations.consumeSuppressNextSessionSwitchBottomScroll = [dashboard] {
        return dashboard->consumeSuppressNextSessionSwitchBottomScroll();
    };
    operations.requestCollaboration = [dashboard](ChatSubmissionRoute route, const QString &text) {
        dashboard->handleCollaborationRequest(route, text);
    };
    auto *page = new ChatPageViewModel(dashboard->chatViewModel(), dashboard->timeline(), dashboard,
                                       std::move(operations), owner);
    QObject::connect(dashboard, &DashboardViewModel::currentActiveSessionIdChanged, page,
                     &ChatPageViewModel::currentActiveSessionIdChanged);
    QObject::connect(dashboard, &DashboardViewModel::currentMessageCountChanged, page,
                     &ChatPageViewModel::currentMessageCountChanged);
    QObject::connect(dashboard, &DashboardViewModel::hiddenEarlierCountChanged, page,
                     &ChatPageViewModel::hiddenEarlierCountChanged);
    QObject::connect(dashboard, &DashboardViewModel::composerChanged, page,
                     &ChatPageViewModel::supportedComposerEffortsChanged);
    QObject::connect(dashboard, &DashboardViewModel::rewindErrorChanged, page, &ChatPageViewModel::rewindErrorChanged);
    QObject::connect(dashboard, &DashboardViewModel::composerPrefillChanged, page,
                     &ChatPageViewModel::composerPrefillChanged);
    QObject::connect(dashboard->sessionState(), &SessionNavigationState::changed, page,
                     &ChatPageViewModel::selectionChanged);
    return page;
}

AgentPagesViewModel *makeAgentPages(DashboardViewModel *dashboard, QObject *owner)
{
    return new AgentPagesViewModel(dashboard->orvaneService(), DashboardViewModel::internalAgentIds, owner);
}

// The inspector pane over the window's folder: it sizes the split through
// the split's coordinator and reports its detail width to the window.
WorkspaceInspectorPaneViewModel *makeInspectorPane(DashboardViewModel *dashboard, RightInspectorSplitController *split,
                                                   QObject *owner)
{
    DashboardWindowState *window = dashboard->windowState();
    InspectorColumnState *column = window->inspector();
    WorkspaceInspectorPaneOperations operations;
    operations.detailWidthChanged = [column](double width) { column->setDetailWidth(width); };
    operations.animateSidebarWidth = split->sidebarWidthCoordinator().animateSidebarWidth;
    operations.openFolder = [dashboard] { dashboard->openSelectedWorkspaceFolder(); };
    operations.closeInspector = [column] { column->hide(true); };
    operations.exists = [](const QString &path) { return QFileInfo::exists(path); };
    operations.after = [owner](std::chrono::milliseconds delay, std::function<void()> action) {
        QTimer::singleShot(delay, owner, std::move(action));
    };
    auto *pane = new WorkspaceInspectorPaneViewModel(std::move(operations), window->inspectorBus(), owner);
    pane->setBrowserWidth(InspectorColumnState::defaultBrowserWidth);
    const auto followRoot = [window, pane] {
        pane->setRoot({window->workspaceRootName(), window->workspaceRootPath(), window->workspaceRootIsProjectBound()});
    };
    QObject::connect(window, &DashboardWindowState::workspaceRootChanged, pane, followRoot);
    followRoot();
    return pane;
}

// The lists mark and reveal the pane's file and share its tree filter.
void connectInspectorPaneToFilePanels(WorkspaceInspectorPaneViewModel *pane, WorkspaceFilePanelViewModel *outputs,
                                      ProjectFilesPanelViewModel *projectFiles)
{
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::editingFileChanged, outputs, [pane, outputs, projectFiles] {
        outputs->setEditingFilePath(pane->editingFilePath());
        projectFiles->setSelectedFilePath(pane->editingFilePath());
    });
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::editingFileDirtyChanged, outputs,
                     [pane, outputs] { outputs->setEditingFileDirty(pane->editingFileDirty()); });
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::treeRevealTokenChanged, outputs,
                     [pane, outputs] { outputs->setRevealToken(pane->treeRevealToken()); });
    WorkspaceFileTree *tree = projectFiles->tree();
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::searchTextChanged, tree,
                     [pane, tree] { tree->setSearchText(pane->searchText()); });
    QObject::connect(tree, &WorkspaceFileTree::searchTextChanged, pane,
                     [pane, tree] { pane->setSearchText(tree->searchText()); });
}

// The editor shows the pane's previewed file: the same path keeps its editor,
// another path gets a fresh one, and the editor's own close is the pane's.
void connectInspectorPaneToEditor(WorkspaceInspectorPaneViewModel *pane, FileEditorViewModel *editor)
{
    const auto follow = [pane, editor] {
        const QString shown = editor->panel() ? editor->panel()->filePath() : QString();
        const WorkspaceDetailMode rendered = pane->renderedDetailMode();
        if (!rendered.isFilePreview()) {
            if (!shown.isEmpty())
                editor->closeFile();
            return;
        }
        // An emptied path keeps the closing preview drawn until the sidebar has narrowed.
        if (pane->editingFilePath().isEmpty() || shown == rendered.path)
            return;
        std::function<void()> showInFiles;
        if (pane->isUnderRoot(rendered.path))
            showInFiles = [pane] { pane->showInFiles(); };
        editor->setShowInFiles(std::move(showInFiles));
        editor->openFile(rendered.path);
    };
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::detailChanged, editor, follow);
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::editingFileChanged, editor, follow);
    QObject::connect(editor, &FileEditorViewModel::dirtyChanged, pane,
                     [pane, editor] { pane->setEditingFileDirty(editor->isDirty()); });
    QObject::connect(editor, &FileEditorViewModel::panelClosed, pane,
                     &WorkspaceInspectorPaneViewModel::closeWorkspacePreview);
    follow();
}

// The platform's side of the editor panels: the clipboard, the file manager,
// the default applications and the main loop's timers.
FileEditorViewModel *makeFileEditor(MarkdownWebContext *webContext, QObject *owner)
{
    FileEditorPanelOperations platform;
    platform.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    platform.revealInFileManager = [](const QString &path) { FileOpener::shared().reveal(path); };
    // Files go through the opener, which only shows a file the desktop would run.
    platform.openUrl = [](const QUrl &url) {
        if (url.isLocalFile())
            FileOpener::shared().open(url.toLocalFile());
        else
            QDesktopServices::openUrl(url);
    };
    platform.publishPage = [context = QPointer<MarkdownWebContext>(webContext)](const QString &page) {
        return context ? context->publishPage(page) : QUrl();
    };
    platform.after = [owner](std::chrono::milliseconds delay, std::function<void()> action) {
        QTimer::singleShot(delay, owner, std::move(action));
    };
    return new FileEditorViewModel(webContext, std::move(platform), owner);
}

// The status as the help agent is told it.
QString helpServiceStatusText(ServiceStatus status)
{
    switch (status) {
    case ServiceStatus::Running: return QStringLiteral("Running");
    case ServiceStatus::Stopped: return QStringLiteral("Stopped");
    case ServiceStatus::Starting: return QStringLiteral("Starting");
    case ServiceStatus::Stopping: return QStringLiteral("Stopping");
    case ServiceStatus::Error: return QStringLiteral("Error");
    case ServiceStatus::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

// The help window's assistant, asking the core's help agent about the
// dashboard's page and service.
HelpAssistantWindowController *makeHelpAssistant(DashboardViewModel *dashboard, QObject *owner)
{
    const QPointer<DashboardViewModel> window(dashboard);
    HelpAssistantOperations operations;
    operations.isServiceRunning = [window] {
        return window && window->orvaneService()->status() == ServiceStatus::Running;
    };
    operations.appContext = [window]() -> std::optional<HelpAppContext> {
        if (!window)
            return std::nullopt;
        const OrvaneService *service = window->orvaneService();
        return HelpAppContext{DashboardTabs::rawValue(window->selectedTab()), helpServiceStatusText(service->status()),
                              service->version(), window->settings()->settings().selectedProviderKey, service->port()};
    };
    operations.runCommand = [window](QString command, double timeoutSeconds) {
        return runCoreCommand(window ? window->orvaneService() : nullptr, std::move(command), timeoutSeconds);
    };
    operations.ensureHelpAgent = [] { HelpAgentSetup::ensureHelpAgent({}); };
    const auto currentPage = [window] { return window ? DashboardTabs::rawValue(window->selectedTab()) : QString(); };
    return new HelpAssistantWindowController(std::move(operations), currentPage, owner);
}

// The core's command lines, with outcomes shown as the window's toast and alert.
PluginListOperations pluginListOperations(DashboardViewModel *dashboard)
{
    PluginListOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    operations.notifySuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.notifyError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    return operations;
}

// The one plugin list of the window, for the pages that list or install
// plugins. It says nothing itself: the page that uses it tells the outcome.
PluginListViewModel *makePluginList(DashboardViewModel *dashboard, QObject *owner)
{
    PluginListOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    return new PluginListViewModel(std::move(operations), owner);
}

// The plugins page keeps its own plugin list; its view tells it when it
// shows and when it goes, and going starts it afresh.
PluginsPageViewModel *makePluginsPage(DashboardViewModel *dashboard, QObject *owner)
{
    return new PluginsPageViewModel(pluginListOperations(dashboard), owner);
}

// The window's one skills view model, made with the first that needs it (the
// composer or the skills page), reporting through the window's toast and alert.
SkillsViewModel *windowSkills(DashboardViewModel *dashboard)
{
    if (SkillsViewModel *skills = dashboard->skillsViewModel())
        return skills;
    SkillsViewModelOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    operations.notifySuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.notifyError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    auto *skills = new SkillsViewModel(std::move(operations), dashboard);
    dashboard->setSkillsViewModel(skills);
    return skills;
}

// The skills page over the window's skills view model, which the composer's
// skill list reads too.
SkillsPageViewModel *makeSkillsPage(DashboardViewModel *dashboard, QObject *owner)
{
    return new SkillsPageViewModel(windowSkills(dashboard), owner);
}

// Installs the recommended skills and then the recommended plugins once the
// user agreed to recommended installs, while the gateway runs: tried again on
// every change of the gateway's status and when the user answers.
RecommendedExtrasBootstrap *startRecommendedExtrasBootstrap(DashboardViewModel *dashboard, OrvaneService *service,
                                                            QObject *owner)
{
    RecommendedExtrasPrompt *prompt = dashboard->windowState()->recommendedExtras();
    const auto runCommand = [service = QPointer<OrvaneService>(service)](QString command, double timeoutSeconds) {
        return runCoreCommand(service, std::move(command), timeoutSeconds);
    };
    const auto isGatewayRunning = [service = QPointer<OrvaneService>(service)] {
        return service && service->status() == ServiceStatus::Running;
    };
    const auto installApproved = [prompt = QPointer<RecommendedExtrasPrompt>(prompt)] {
        return prompt && prompt->installApproved();
    };
    RecommendedInstallOperations skills;
    skills.runCommand = runCommand;
    skills.isGatewayRunning = isGatewayRunning;
    skills.installApproved = installApproved;
    RecommendedInstallOperations plugins;
    plugins.runCommand = runCommand;
    plugins.isGatewayRunning = isGatewayRunning;
    plugins.installApproved = installApproved;
    RecommendedExtrasBootstrap::Reports reports;
    reports.notifySuccess = [dashboard = QPointer<DashboardViewModel>(dashboard)](const QString &message) {
        if (dashboard)
            dashboard->showSuccessMessage(message);
    };
    reports.notifyError = [dashboard = QPointer<DashboardViewModel>(dashboard)](const QString &message) {
        if (dashboard)
            dashboard->showErrorMessage(message);
    };
    auto *bootstrap = new RecommendedExtrasBootstrap(std::move(skills), std::move(plugins), std::move(reports), owner);
    QObject::connect(service, &OrvaneService::statusChanged, bootstrap, &RecommendedExtrasBootstrap::trigger);
    QObject::connect(prompt, &RecommendedExtrasPrompt::answered, bootstrap, &RecommendedExtrasBootstrap::trigger);
    return bootstrap;
}

// What the bootstrap installed shows in the composer's skill list and on the
// skills or plugins page in view.
void showRecommendedExtrasWhenInstalled(RecommendedExtrasBootstrap *bootstrap, DashboardViewModel *dashboard,
                                        DashboardPages *pages)
{
    QObject::connect(bootstrap, &RecommendedExtrasBootstrap::extrasInstalled, dashboard, [dashboard, pages] {
        if (SkillsViewModel *skills = dashboard->skillsViewModel())
            skills->startLoadSkillMarket(false);
        if (dashboard->selectedTab() == DashboardTab::Plugins)
            pages->pluginsPage()->load(false);
    });
}

// The collaboration panel follows the dashboard's engine, which is made on
// the first commander message that needs it, before the panel is shown.
CollabPanelViewModel *makeCollabPanel(DashboardViewModel *dashboard, QObject *owner)
{
    DashboardWindowState *window = dashboard->windowState();
    CollabPanelOperations operations;
    operations.collapse = [window] { window->setCollabPanelCollapsed(true); };
    operations.close = [window] { window->setShowCollabPanel(false); };
    auto *panel = new CollabPanelViewModel(std::move(operations), owner);
    panel->follow(dashboard->collabEngine());
    QObject::connect(window, &DashboardWindowState::collabPanelChanged, panel,
                     [dashboard, panel] { panel->follow(dashboard->collabEngine()); });
    return panel;
}

QList<ComposerSkill> composerSkills(const QList<SkillInfo> &skills)
{
    QList<ComposerSkill> listed;
    listed.reserve(skills.size());
    for (const SkillInfo &skill : skills)
        listed.append({skill.name, skill.status == SkillStatus::Ready, skill.description, skill.source});
    return listed;
}

QList<I18n::SkillFields> composerSkillCatalog(const QList<SkillCatalogItem> &items)
{
    QList<I18n::SkillFields> fields;
    fields.reserve(items.size());
    for (const SkillCatalogItem &item : items)
        fields.append(I18n::skillFields(item));
    return fields;
}

// The composer's skills panel lists the window's installed skills and
// describes them from the catalog. They load whenever the gateway comes up;
// once the catalog was read, that only lists the installed skills again.
void connectSkillsToComposer(DashboardViewModel *dashboard, OrvaneService *service)
{
    SkillsViewModel *skills = windowSkills(dashboard);
    ChatComposerDraft *draft = dashboard->composerState()->draft();
    QObject::connect(skills, &SkillsViewModel::skillsChanged, draft,
                     [skills, draft] { draft->setSkills(composerSkills(skills->skills())); });
    QObject::connect(skills, &SkillsViewModel::skillCatalogChanged, draft,
                     [skills, draft] { draft->setSkillCatalog(composerSkillCatalog(skills->skillCatalog())); });
    QObject::connect(service, &OrvaneService::statusChanged, skills, [service, skills] {
        if (service->status() == ServiceStatus::Running)
            skills->startLoadSkillMarket(false);
    });
}
}

DashboardPages *AppServices::makeDashboardPages(DashboardViewModel *dashboard, SystemEnvironment *environment,
                                                QObject *parent)
{
    DashboardPages::Makers makers;
    makers.status = [dashboard, environment](DashboardPages &pages) {
        return makeStatusPage(dashboard, pages.cronPage(), pages.channelsPage(), environment, &pages);
    };
    makers.logs = [dashboard](DashboardPages &pages) { return makeLogsPage(dashboard, &pages); };
    makers.cron = [dashboard](DashboardPages &pages) { return makeCronPage(dashboard, &pages); };
    makers.channels = [dashboard](DashboardPages &pages) {
        return makeChannelsPage(dashboard, pages.plugins(), &pages);
    };
    makers.budget = [dashboard](DashboardPages &pages) { return makeBudgetPage(dashboard, &pages); };
    makers.settingsForm = [dashboard](DashboardPages &pages) { return makeSettingsForm(dashboard, &pages); };
    makers.models = [dashboard](DashboardPages &pages) { return makeModelsPage(dashboard, &pages); };
    makers.chat = [dashboard](DashboardPages &pages) { return makeChatPage(dashboard, &pages); };
    makers.agents = [dashboard](DashboardPages &pages) { return makeAgentPages(dashboard, &pages); };
    makers.plugins = [dashboard](DashboardPages &pages) { return makePluginList(dashboard, &pages); };
    makers.pluginsPage = [dashboard](DashboardPages &pages) { return makePluginsPage(dashboard, &pages); };
    makers.collabPanel = [dashboard](DashboardPages &pages) { return makeCollabPanel(dashboard, &pages); };
    makers.skillsPage = [dashboard](DashboardPages &pages) { return makeSkillsPage(dashboard, &pages); };
    return new DashboardPages(std::move(makers), parent);
}

WorkspaceFilePanels *AppServices::makeWorkspaceFilePanels(DashboardViewModel *dashboard,
                                                         WorkspaceInspectorPaneViewModel *pane, QObject *parent)
{
    DashboardWindowState *window = dashboard->windowState();
    const auto openFile = [pane](const QString &path) {
        pane->openWorkspaceFile(path, false, PreviewDismissal::FileList);
    };
    auto *outputs = new WorkspaceFilePanelViewModel(
        {.openFile = openFile, .closeFile = [pane] { pane->clearWorkspaceDetail(true); }});
    auto *projectFiles = new ProjectFilesPanelViewModel({.openFile = openFile});
    auto *panels = new WorkspaceFilePanels(outputs, projectFiles, parent);
    const auto followRoot = [window, outputs, projectFiles] {
        const WorkspaceSidebarRoot root{window->workspaceRootName(), window->workspaceRootPath(),
                                        window->workspaceRootIsProjectBound()};
        outputs->setRoot(root);
        projectFiles->setRoot(root);
    };
    QObject::connect(window, &DashboardWindowState::workspaceRootChanged, panels, followRoot);
    followRoot();
    connectInspectorPaneToFilePanels(pane, outputs, projectFiles);
    return panels;
}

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
    , m_dashboardViewModel(new DashboardViewModel(m_orvaneService, m_settingsManager, m_systemEnvironment,
                                                  m_commandExecutor, this))
    , m_dashboardPages(makeDashboardPages(m_dashboardViewModel, m_systemEnvironment, this))
    , m_initialViewModel(new InitialViewModel(this))
    , m_inspectorSplit(new RightInspectorSplitController(this))
    , m_inspectorPane(makeInspectorPane(m_dashboardViewModel, m_inspectorSplit, this))
    , m_workspaceFilePanels(makeWorkspaceFilePanels(m_dashboardViewModel, m_inspectorPane, this))
    , m_helpAssistant(makeHelpAssistant(m_dashboardViewModel, this))
    , m_uninstaller(&UninstallManager::uninstall)
{
    connectServiceToProvisioning(m_orvaneService, m_commandExecutor);
    // A gateway that answers on the port is ours only when it takes our token.
    m_orvaneService->setTokenCheck(
        [](int port, QString token) { return GatewayTokenCheck::acceptsToken(port, std::move(token)); });
    connectChatToTranscripts(m_dashboardViewModel);
    connectSkillsToComposer(m_dashboardViewModel, m_orvaneService);
    showRecommendedExtrasWhenInstalled(startRecommendedExtrasBootstrap(m_dashboardViewModel, m_orvaneService, this),
                                       m_dashboardViewModel, m_dashboardPages);
    connectChatToImageReview(m_dashboardViewModel->chatViewModel());
    m_initialViewModel->setServices(this);
    connect(m_systemEnvironment, &SystemEnvironment::nodeInfoChanged, this, &AppServices::changed);
    connect(m_systemEnvironment, &SystemEnvironment::orvaneInfoChanged, this, &AppServices::changed);
    connect(m_systemEnvironment, &SystemEnvironment::isCheckingChanged, this, &AppServices::changed);
}

// The pages call into the dashboard: they go before it.
AppServices::~AppServices()
{
    delete m_workspaceFilePanels;
    delete m_dashboardPages;
}

MarkdownWebContext *AppServices::markdownWebContext() const
{
    if (!m_markdownWebContext)
        m_markdownWebContext = new MarkdownWebContext(const_cast<AppServices *>(this));
    return m_markdownWebContext;
}

FileEditorViewModel *AppServices::fileEditor() const
{
    if (!m_fileEditor)
        m_fileEditor = makeFileEditor(markdownWebContext(), const_cast<AppServices *>(this));
    return m_fileEditor;
}

WorkspaceInspector *AppServices::workspaceInspector() const
{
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
    if (!self)
        co_return;
    co_await m_orvaneService->applySessionIsolationIfNeeded();
}

QCoro::Task<void> AppServices::ensureBundledCoreForInstalledOrvane()
{
    QPointer<AppServices> self(this);
    co_await m_systemEnvironment->detectOrvane();
    if (!self || !m_systemEnvironment->hasOrvane())
        co_return;
    co_await ensureOrvaneCoreIsCurrent();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectOrvane();
    if (!self)
        co_return;
    co_await m_orvaneService->fetchVersion();
}

QCoro::Task<void> AppServices::uninstallCore()
{
    QPointer<AppServices> self(this);
    if (m_uninstaller)
        co_await m_uninstaller();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectNode();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectOrvane();
}
