/*
 * Runs the first-run wizard's work as coroutines: check the environment, install what is needed,
 * write the gateway settings, start the gateway. Progress, errors and the page to show go into the
 * shared InstallationState. Each wizard step notes the state's generation before it suspends and
 * compares it afterwards, so after a reset it drops its result instead of writing into a fresh
 * wizard. Detection, installing, pauses and gateway calls are reached through m_operations, a
 * table of callables. The gateway start keeps its own flags and is not tied to the generation.
 */
#include "Features/Installation/InstallationViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Features/Installation/GatewayConfigurationWriter.h"
#include "Features/Installation/GatewayTokenGenerator.h"
#include "Features/Installation/InstallationState.h"
#include "Localization/I18n.h"
#include "Shared/Models/GatewayAuthTokenRule.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QCoro/QCoroTimer>

namespace {
const PhaseLog &wizardLog()
{
    static const PhaseLog log("InstallationWizard");
    return log;
}

QString text(const QString &key)
{
    return I18n::t(key);
}

QString formatted(const QString &key, const QString &argument)
{
    return I18n::format(key, std::nullopt, {argument});
}

// Whitespace alone counts as blank, since it trims to nothing.
bool isBlank(const QString &token)
{
    return token.trimmed().isEmpty();
}
}

InstallationViewModel::InstallationViewModel(InstallationState *installationState, SystemEnvironment *systemEnvironment,
                                             CommandExecutor *commandExecutor, OrvaneService *orvaneService,
                                             QObject *parent)
    : QObject(parent)
    , m_installationState(installationState)
    , m_systemEnvironment(systemEnvironment)
    , m_nodeInstaller(new NodeInstaller(commandExecutor, this))
    , m_orvaneInstaller(new OrvaneInstaller(commandExecutor, this))
    , m_orvaneService(orvaneService)
    , m_operations(realOperations())
{
    // Saving is barred while work runs, so the installing flag feeds into that answer. The signal
    // goes out even when the answer stays the same, as with a token that is too short.
    connect(m_installationState, &InstallationState::isInstallingChanged, this,
            &InstallationViewModel::canSaveConfigurationChanged);
}

InstallationViewModel::~InstallationViewModel() = default;

// Apart from the pause, these lambdas hold a bare this, so a copy kept across a suspension may be
// called only once the view model is known to be alive.
InstallationViewModel::Operations InstallationViewModel::realOperations()
{
    Operations operations;
    operations.detectNode = [this] { return m_systemEnvironment->detectNode(); };
    operations.detectOrvane = [this] { return m_systemEnvironment->detectOrvane(); };
    operations.nodeInfo = [this] { return m_systemEnvironment->nodeInfo(); };
    operations.hasOrvane = [this] { return m_systemEnvironment->hasOrvane(); };
    operations.checkRequirements = [this] { return m_systemEnvironment->checkRequirements(); };
    operations.installNode = [this] { return runNodeInstaller(); };
    operations.installOrvane = [this] { return runOrvaneInstaller(); };
    operations.startGateway = [this] { return startGatewayService(); };
    operations.gatewayIsRunning = [this] { return refreshGatewayStatus(); };
    operations.pause = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
    return operations;
}

QCoro::Task<InstallationViewModel::Outcome> InstallationViewModel::runNodeInstaller()
{
    const auto result = co_await m_nodeInstaller->installNodeJS();
    // An Outcome carries a failure as display text, so the installer's typed error is turned into
    // its description here.
    if (!result)
        co_return std::unexpected(result.error().localizedDescription());
    co_return Outcome{};
}

QCoro::Task<InstallationViewModel::Outcome> InstallationViewModel::runOrvaneInstaller()
{
    const auto result = co_await m_orvaneInstaller->installOrvane();
    if (!result)
        co_return std::unexpected(result.error().localizedDescription());
    co_return Outcome{};
}

QCoro::Task<InstallationViewModel::Outcome> InstallationViewModel::startGatewayService()
{
    if (!m_orvaneService)
        co_return std::unexpected(ServiceError::notInstalled().localizedDescription());
    // The CLI this run installed and verified is the one to start.
    if (const auto verified = m_orvaneInstaller->verifiedOrvanePath())
        m_orvaneService->setResolvedOrvanePath(verified);
    // The service is passed in rather than created here and may go away during the start. After
    // the await only this guarded pointer and the result are used, no members of the view model.
    QPointer<OrvaneService> service = m_orvaneService;
    const auto result = co_await service->start();
    // Has to come before the general failure below, which would hide this more specific text.
    if (!result && service && service->foreignGateway())
        co_return std::unexpected(service->lastErrorText()); // what holds the port and what to do
    if (!result)
        co_return std::unexpected(result.error().localizedDescription());
    co_return Outcome{};
}

QCoro::Task<bool> InstallationViewModel::refreshGatewayStatus()
{
    QPointer<OrvaneService> service = m_orvaneService;
    if (!service)
        co_return false;
    co_await service->checkStatus();
    // A service that vanished during the check counts as not running.
    co_return service && service->status() == ServiceStatus::Running;
}

QString InstallationViewModel::bundledNodeVersion() const
{
    return BundledResources::bundledNodeVersion();
}

QString InstallationViewModel::configurationPath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
}

void InstallationViewModel::setGatewayAuthToken(const QString &token)
{
    if (m_gatewayAuthToken == token)
        return;
    // Taken before the token changes, so the save signal goes out only when the answer flips:
    // replacing one long enough token with another emits just the token change.
    const bool couldSave = canSaveConfiguration();
    m_gatewayAuthToken = token;
    emit gatewayAuthTokenChanged();
    if (couldSave != canSaveConfiguration())
        emit canSaveConfigurationChanged();
}

bool InstallationViewModel::canSaveConfiguration() const
{
    return GatewayAuthTokenRule::isLongEnough(m_gatewayAuthToken) && !m_installationState->isInstalling();
}

bool InstallationViewModel::gatewayAuthTokenTooShort() const
{
    return GatewayAuthTokenRule::isTooShort(m_gatewayAuthToken);
}

// The starting flag, the started flag and the error share one signal, so listeners have to read
// the three together.
void InstallationViewModel::setGatewayStarting(bool starting)
{
    if (m_gatewayStarting == starting)
        return;
    m_gatewayStarting = starting;
    emit gatewayStateChanged();
}

void InstallationViewModel::setDiskSpaceRequirementFailed(bool failed)
{
    if (m_diskSpaceRequirementFailed == failed)
        return;
    m_diskSpaceRequirementFailed = failed;
    emit failedRequirementsChanged();
}

void InstallationViewModel::setGatewayStarted(bool started)
{
    if (m_gatewayStarted == started)
        return;
    m_gatewayStarted = started;
    emit gatewayStateChanged();
}

void InstallationViewModel::setGatewayError(const std::optional<QString> &error)
{
    if (m_gatewayError == error)
        return;
    m_gatewayError = error;
    emit gatewayStateChanged();
}

// Static, with the guarded pointer passed in, so it can be called after a suspension when the
// object may be gone. A step begun at generation 2 and cancelled meanwhile finds 3 and stops.
bool InstallationViewModel::isCurrent(const QPointer<InstallationViewModel> &self, int generation)
{
    return self && self->m_installationState && self->m_installationState->generation() == generation;
}

int InstallationViewModel::beginStep(double value, const QString &statusKey)
{
    // Cleared first, so that an old failure does not show beside running work.
    m_installationState->setErrorMessage(std::nullopt);
    m_installationState->setInstalling(true);
    progress(value, statusKey);
    // The caller keeps this number and hands it to isCurrent() after each suspension.
    return m_installationState->generation();
}

// Stays on the same step, so that retryCurrentStep() can run it again. The log gets the bare
// reason, the page gets it set into the translated text.
void InstallationViewModel::failStep(const QString &errorKey, const QString &description)
{
    wizardLog().warning(QStringLiteral("step_failed"),
                        {{QStringLiteral("step"), installationStepRawValue(m_installationState->currentStep())},
                         {QStringLiteral("reason"), description}});
    m_installationState->setErrorMessage(formatted(errorKey, description));
    m_installationState->setInstalling(false);
}

void InstallationViewModel::progress(double value, const QString &key)
{
    m_installationState->updateProgress(value, text(key));
}

QCoro::Task<void> InstallationViewModel::performEnvironmentCheck()
{
    QPointer<InstallationViewModel> self(this);
    // A second call during a check of the same generation does nothing. A check from before a
    // reset holds an older number and does not block a new one.
    if (m_environmentCheckGeneration == m_installationState->generation())
        co_return;
    const int generation = beginStep(0.1, QStringLiteral("install.progress.checkingEnvironment"));
    setDiskSpaceRequirementFailed(false);
    m_environmentCheckGeneration = generation;
    // Releases the marker only if it is still this check's own: after a reset, a newer check may
    // have put its generation there.
    const auto finishCheck = [&] {
        if (self && self->m_environmentCheckGeneration == generation)
            self->m_environmentCheckGeneration.reset();
    };

    // The findings are not taken from these awaits but read further down through nodeInfo() and
    // hasOrvane(), so both detections must finish first.
    co_await m_operations.detectNode();
    if (!isCurrent(self, generation)) {
        finishCheck();
        co_return;
    }
    co_await m_operations.detectOrvane();
    // Comes before the staleness test so that a stale exit releases the marker too. The rest of
    // the check runs without suspending.
    finishCheck();
    if (!isCurrent(self, generation))
        co_return;

    progress(0.5, QStringLiteral("install.progress.analyzingRequirements"));
    const SystemEnvironment::Requirements requirements = m_operations.checkRequirements();
    if (!requirements.passed) {
        // A failure for another reason leaves the disk flag false; the issues are shown one per
        // line.
        setDiskSpaceRequirementFailed(!requirements.diskSpaceMet);
        failStep(QStringLiteral("install.progress.systemRequirementsNotMet"), requirements.issues.join(QLatin1Char('\n')));
        co_return;
    }

    const std::optional<NodeInfo> node = m_operations.nodeInfo();
    // Stays empty when the version gives no major number, and the branch below then asks for an
    // upgrade just as for a version under the minimum.
    const std::optional<int> major = node ? node->majorVersion() : std::nullopt;
    InstallationState &state = *m_installationState;
    if (!node) {
        state.setNodeInstallationRequired(true);
        progress(0.7, QStringLiteral("install.progress.nodeRequired"));
    } else if (!major || *major < minimumNodeMajorVersion) {
        state.setNodeInstallationRequired(true);
        progress(0.7, QStringLiteral("install.progress.nodeUpgradeRequired"));
    } else {
        state.setNodeInstallationRequired(false);
        state.setNodeInstallationComplete(true);
        progress(0.7, QStringLiteral("install.progress.nodeAlreadyInstalled"));
    }

    if (m_operations.hasOrvane()) {
        state.setOrvaneInstallationRequired(false);
        state.setOrvaneInstallationComplete(true);
        progress(1.0, QStringLiteral("install.progress.orvaneAlreadyInstalled"));
    } else {
        state.setOrvaneInstallationRequired(true);
        progress(1.0, QStringLiteral("install.progress.orvaneRequired"));
    }

    wizardLog().info(QStringLiteral("environment_checked"),
                     {{QStringLiteral("node"), node ? node->version : QStringLiteral("none")},
                      {QStringLiteral("node_required"), state.nodeInstallationRequired() ? QStringLiteral("true") : QStringLiteral("false")},
                      {QStringLiteral("orvane_required"), state.orvaneInstallationRequired() ? QStringLiteral("true") : QStringLiteral("false")}});
    // Must come before goToStep(), which works out the navigation flags from it; the other way
    // round, Configuration would open with both directions blocked.
    state.setInstalling(false);
    // Node goes first, and installNodeJS() later moves on to the Orvane step if that is needed as
    // well. With neither needed, both install pages are skipped.
    if (state.nodeInstallationRequired())
        state.goToStep(InstallationStep::NodeInstallation);
    else if (state.orvaneInstallationRequired())
        state.goToStep(InstallationStep::OrvaneInstallation);
    else
        state.goToStep(InstallationStep::Configuration);
}

QCoro::Task<void> InstallationViewModel::installNodeJS()
{
    QPointer<InstallationViewModel> self(this);
    // The last callable uses self unchecked. That holds because runInstallerStep() calls it after
    // an isCurrent() test with no suspension in between.
    const InstallerStep step{QStringLiteral("install.progress.startingNode"), QStringLiteral("install.progress.nodeFailed"),
                             QStringLiteral("install.progress.nodeSuccess"), m_operations.installNode,
                             m_operations.detectNode,
                             [self] { self->m_installationState->setNodeInstallationComplete(true); }};
    const bool installed = co_await runInstallerStep(step);
    // False covers a stale step as well as a failed one, so a cancelled install does not move a
    // wizard that has been reset.
    if (!installed || !self)
        co_return;
    m_installationState->goToStep(m_installationState->orvaneInstallationRequired() ? InstallationStep::OrvaneInstallation
                                                                                   : InstallationStep::Configuration);
}

QCoro::Task<void> InstallationViewModel::installOrvane()
{
    QPointer<InstallationViewModel> self(this);
    const InstallerStep step{QStringLiteral("install.progress.startingOrvane"),
                             QStringLiteral("install.progress.orvaneFailed"),
                             QStringLiteral("install.progress.orvaneSuccess"), m_operations.installOrvane,
                             m_operations.detectOrvane,
                             [self] { self->m_installationState->setOrvaneInstallationComplete(true); }};
    const bool installed = co_await runInstallerStep(step);
    if (!installed || !self)
        co_return;
    // Unlike after Node, the next page is fixed, as nothing is left to install.
    m_installationState->goToStep(InstallationStep::Configuration);
}

// Installs, records the success, re-detects and settles; false when the step
// failed or a cancel or reset made it stale.
QCoro::Task<bool> InstallationViewModel::runInstallerStep(InstallerStep step)
{
    QPointer<InstallationViewModel> self(this);
    const int generation = beginStep(0.0, step.startKey);
    const Outcome result = co_await step.install();
    if (!isCurrent(self, generation))
        co_return false;
    if (!result) {
        failStep(step.failureKey, result.error());
        co_return false;
    }
    // Success is recorded on the installer's word; the detection after it is awaited, but its
    // outcome is not examined here.
    step.markComplete();
    progress(1.0, step.successKey);
    co_await step.detect();
    // Each suspension needs its own test, since a cancel can come during the detection as well as
    // during the pause.
    if (!isCurrent(self, generation))
        co_return false;
    // Keeps the finished progress on screen for a moment. The installing flag is still set
    // meanwhile, so saving stays barred.
    co_await m_operations.pause(stepSettlePause);
    if (!isCurrent(self, generation))
        co_return false;
    // Cleared before returning, so that the caller's goToStep() works out the navigation for an
    // idle wizard.
    m_installationState->setInstalling(false);
    co_return true;
}

QCoro::Task<void> InstallationViewModel::retryCurrentStep()
{
    m_installationState->setErrorMessage(std::nullopt);
    switch (m_installationState->currentStep()) {
    case InstallationStep::EnvironmentCheck:
        co_await performEnvironmentCheck();
        break;
    case InstallationStep::NodeInstallation:
        co_await installNodeJS();
        break;
    case InstallationStep::OrvaneInstallation:
        co_await installOrvane();
        break;
    case InstallationStep::Configuration:
        co_await saveTokenAndContinue();
        break;
    // These pages have no work to repeat, so a retry only clears the error.
    case InstallationStep::Welcome:
    case InstallationStep::Complete:
        break;
    }
}

void InstallationViewModel::cancelInstallation()
{
    // Only the Node installer is told to stop. Other pending wizard steps end at their next
    // isCurrent() test, because reset() raises the generation.
    if (m_nodeInstaller->isInstalling())
        m_nodeInstaller->cancelDownload();
    // Logged before the reset, which would turn the step into Welcome.
    wizardLog().info(QStringLiteral("wizard_cancelled"),
                     {{QStringLiteral("step"), installationStepRawValue(m_installationState->currentStep())}});
    m_installationState->reset();
    // This flag lives in the view model, so resetting the state does not clear it.
    setDiskSpaceRequirementFailed(false);
}

QCoro::Task<void> InstallationViewModel::saveTokenAndContinue()
{
    QPointer<InstallationViewModel> self(this);
    const int generation = beginStep(0.0, QStringLiteral("install.progress.savingConfig"));
    // A blank token would leave the gateway open to any local program.
    if (isBlank(m_gatewayAuthToken)) {
        failStep(QStringLiteral("install.progress.configSaveFailed"), text(QStringLiteral("install.config.tokenRequired")));
        co_return;
    }
    // Neither beginSaveConfiguration() nor retryCurrentStep() asks canSaveConfiguration() first,
    // so the length rule is applied here as well.
    if (!GatewayAuthTokenRule::isLongEnough(m_gatewayAuthToken)) {
        failStep(QStringLiteral("install.progress.configSaveFailed"), text(QStringLiteral("install.config.tokenTooShort")));
        co_return;
    }
    // Saving does not suspend, so the first staleness test comes after the pause. A cancel during
    // that pause leaves the written file in place.
    const auto saved = GatewayConfigurationWriter::save(configurationPath(), m_gatewayAuthToken);
    if (!saved) {
        failStep(QStringLiteral("install.progress.configSaveFailed"), saved.error());
        co_return;
    }
    // Moving the old file aside does not fail the step; the log keeps where it went.
    if (saved->movedAsidePath)
        wizardLog().warning(QStringLiteral("config_moved_aside"), {{QStringLiteral("path"), *saved->movedAsidePath}});
    m_installationState->setConfigurationComplete(true);
    progress(1.0, QStringLiteral("install.progress.configSaved"));
    co_await m_operations.pause(stepSettlePause);
    if (!isCurrent(self, generation))
        co_return;
    m_installationState->setInstalling(false);
    m_installationState->goToStep(InstallationStep::Complete);
}

void InstallationViewModel::generateRandomToken()
{
    // Goes through the setter, so that the token and save signals follow as they do for typed
    // input.
    setGatewayAuthToken(GatewayTokenGenerator::generate());
}

QCoro::Task<void> InstallationViewModel::startGateway()
{
    // After a failure both flags are false again, so another attempt gets through.
    if (m_gatewayStarting || m_gatewayStarted)
        co_return;
    QPointer<InstallationViewModel> self(this);
    setGatewayStarting(true);
    setGatewayError(std::nullopt);
    const Outcome result = co_await m_operations.startGateway();
    // Only the object's existence is tested, not the generation: a wizard reset does not discard
    // the outcome of a gateway start.
    if (!self)
        co_return;
    if (result) {
        wizardLog().info(QStringLiteral("gateway_started"));
        setGatewayStarted(true);
    } else {
        wizardLog().warning(QStringLiteral("gateway_start_failed"), {{QStringLiteral("reason"), result.error()}});
        setGatewayError(result.error());
        // The watch is started but not awaited, so the starting flag below is cleared without
        // waiting for it.
        QCoro::connect(watchForLateGateway(), this, [] { });
    }
    // Cleared after the outcome is set, so no signal shows a gateway that is neither starting,
    // started nor failed.
    setGatewayStarting(false);
}

// A gateway that failed to start may still come up on its own (the service
// manager retries); watch for it for a minute.
QCoro::Task<void> InstallationViewModel::watchForLateGateway()
{
    QPointer<InstallationViewModel> self(this);
    for (int check = 0; check < recoveryChecks; ++check) {
        co_await m_operations.pause(recoveryCheckInterval);
        // Another start may have succeeded during the pause, which ends the watch.
        if (!self || m_gatewayStarted)
            co_return;
        const bool running = co_await m_operations.gatewayIsRunning();
        if (!self)
            co_return;
        if (running) {
            // Counted from one: a gateway found at the first look is logged as check 1.
            wizardLog().info(QStringLiteral("gateway_recovered"), {{QStringLiteral("check"), QString::number(check + 1)}});
            setGatewayStarted(true);
            setGatewayError(std::nullopt);
            co_return;
        }
    }
}

void InstallationViewModel::beginEnvironmentCheck()
{
    // A QCoro task runs at once up to its first suspension. The empty callback means that nothing
    // waits for the end; the outcome shows in the state, and the same goes for the other begin
    // methods.
    QCoro::connect(performEnvironmentCheck(), this, [] { });
}

void InstallationViewModel::startEnvironmentCheckFromWelcome()
{
    // Moves first, because a failed check stays on the step it finds, and retryCurrentStep()
    // repeats the check only from EnvironmentCheck.
    m_installationState->goToStep(InstallationStep::EnvironmentCheck);
    beginEnvironmentCheck();
}

void InstallationViewModel::beginNodeInstallation()
{
    QCoro::connect(installNodeJS(), this, [] { });
}

void InstallationViewModel::retryNodeInstallation()
{
    // Has to come first, as the call below runs straight into the installer without returning to
    // the event loop.
    m_nodeInstaller->reset();
    beginNodeInstallation();
}

void InstallationViewModel::cancelNodeDownload()
{
    // Does not reset the wizard, unlike cancelInstallation(): the generation stays, and the
    // running step ends with whatever result the installer gives.
    m_nodeInstaller->cancelDownload();
}

void InstallationViewModel::beginOrvaneInstallation()
{
    QCoro::connect(installOrvane(), this, [] { });
}

void InstallationViewModel::retryOrvaneInstallation()
{
    m_orvaneInstaller->reset();
    beginOrvaneInstallation();
}

void InstallationViewModel::continueToConfiguration()
{
    // Does not look at what is installed; only the step and the navigation flags change.
    m_installationState->goToStep(InstallationStep::Configuration);
}

void InstallationViewModel::beginRetryCurrentStep()
{
    QCoro::connect(retryCurrentStep(), this, [] { });
}

void InstallationViewModel::beginSaveConfiguration()
{
    QCoro::connect(saveTokenAndContinue(), this, [] { });
}

void InstallationViewModel::beginGatewayStart()
{
    // Calling this again does nothing while a start runs or after one has succeeded, as
    // startGateway() then returns at once.
    QCoro::connect(startGateway(), this, [] { });
}
