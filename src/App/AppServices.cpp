#include "App/AppServices.h"

#include "App/InitialViewModel.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/ForceRepairReport.h"
#include "Core/Command/NodeRuntimeHooks.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneCoreManifest.h"
#include "Core/Install/SystemEnvironment.h"
#include "Core/Install/UninstallManager.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Chat/Markdown/MarkdownWebContext.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/Transcripts/StoppedRunTranscriptIsolation.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Localization/I18n.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QPointer>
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

// The chat layer sits below the core's transcripts and the session
// operations: a stopped run is cut off the transcript, and a rewound message
// is sent again through the chat.
void connectChatToTranscripts(DashboardViewModel *dashboard)
{
    ChatViewModel *chat = dashboard->chatViewModel();
    chat->setStoppedRunIsolator(&isolateStoppedRun);
    QObject::connect(dashboard, &DashboardViewModel::rewindResendRequested, chat,
                     [chat](const QString &text, const QList<QUrl> &attachments) {
                         chat->sendChatMessage(text, attachments);
                     });
}

StatusPageViewModel *makeStatusPage(DashboardViewModel *dashboard, SystemEnvironment *environment, QObject *owner)
{
    StatusPageOperations operations;
    operations.startService = [dashboard] { return dashboard->startService(); };
    operations.stopService = [dashboard] { return dashboard->stopService(); };
    operations.restartService = [dashboard] { return dashboard->restartService(); };
    operations.safeRepairService = [dashboard] { return dashboard->safeRepairService(); };
    operations.forceRepairService = [dashboard] { return dashboard->forceRepairService(); };
    operations.loadCards = [dashboard] { return dashboard->loadStatusCards(); };
    operations.loadBudgets = [dashboard] { return dashboard->loadBudgets(); };
    auto *page = new StatusPageViewModel(dashboard->statusSummaryViewModel(), dashboard->cronJobsViewModel(), environment,
                                         std::move(operations), owner);
    page->follow(dashboard->orvaneService());
    QObject::connect(dashboard, &DashboardViewModel::isPerformingActionChanged, page,
                     [dashboard, page] { page->setPerformingAction(dashboard->isPerformingAction()); });
    QObject::connect(dashboard, &DashboardViewModel::budgetSnapshotsChanged, page,
                     [dashboard, page] { page->setBudgetSnapshots(dashboard->budgetSnapshots()); });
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
}

DashboardPages *AppServices::makeDashboardPages(DashboardViewModel *dashboard, SystemEnvironment *environment,
                                                QObject *parent)
{
    return new DashboardPages(
        [dashboard, environment](QObject *owner) {
            return DashboardPages::Pages{
                .status = makeStatusPage(dashboard, environment, owner),
                .chat = makeChatPage(dashboard, owner),
                .agents = makeAgentPages(dashboard, owner),
            };
        },
        parent);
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
    , m_uninstaller(&UninstallManager::uninstall)
{
    connectServiceToProvisioning(m_orvaneService, m_commandExecutor);
    connectChatToTranscripts(m_dashboardViewModel);
    m_initialViewModel->setServices(this);
    connect(m_systemEnvironment, &SystemEnvironment::nodeInfoChanged, this, &AppServices::changed);
    connect(m_systemEnvironment, &SystemEnvironment::orvaneInfoChanged, this, &AppServices::changed);
    connect(m_systemEnvironment, &SystemEnvironment::isCheckingChanged, this, &AppServices::changed);
}

// The pages call into the dashboard: they go before it.
AppServices::~AppServices()
{
    delete m_dashboardPages;
}

MarkdownWebContext *AppServices::markdownWebContext() const
{
    if (!m_markdownWebContext)
        m_markdownWebContext = new MarkdownWebContext(const_cast<AppServices *>(this));
    return m_markdownWebContext;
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
