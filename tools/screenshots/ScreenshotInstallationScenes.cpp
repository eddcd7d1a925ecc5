/*
 * Drives the installation wizard to each of its steps and outcomes without running a real
 * installer or gateway. reach first replaces the wizard's operations with fixture work, then puts
 * in place what earlier steps would have left, opens the wizard and jumps to the scene's step. The
 * wizard then runs its own flow against the replaced operations, which succeed, fail, or sleep so
 * that a busy state stays on screen. stepOf and sign map a scene to the step to open and the item
 * to wait for, so a new scene needs an entry in both.
 */
#include "ScreenshotInstallationScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Core/Command/ServiceError.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Core/Install/SystemEnvironment.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Localization/I18n.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

namespace ScreenshotInstallationScenes {

using Result = ScreenshotStage::Result;
using Outcome = InstallationViewModel::Outcome;

namespace {

// Long enough to outlast any screenshot run: a step held at its busy state.
constexpr std::chrono::hours heldStep{1};

// Looks up a text by its key and fills in arguments only when there are some; the key
// install.node.status.extractingPercent with {45}, for example, goes through format.
QString status(const char *key, const QVariantList &arguments = {})
{
    return arguments.isEmpty() ? I18n::t(QLatin1String(key)) : I18n::format(QLatin1String(key), std::nullopt, arguments);
}

// Without whole the log stops at the extraction, three lines in, which suits both the running and
// the failed scene. With it the four closing lines follow.
QStringList nodeLog(bool whole)
{
    QStringList lines{QStringLiteral("Found bundled Node.js ") + NodeInstaller::bundledNodeVersion(),
                      QStringLiteral("Preparing to extract Node.js from node-%1-linux-x64.tar.gz...")
                          .arg(NodeInstaller::bundledNodeVersion()),
                      QStringLiteral("Extracting Node.js to ~/.orvane/node...")};
    if (whole)
        lines << QStringLiteral("Extraction complete.") << QStringLiteral("Verifying extracted binaries...")
              << QStringLiteral("node binary exists: true, npm binary exists: true")
              << QStringLiteral("Node.js installation successful!");
    return lines;
}

// Works like nodeLog: two lines for a running or failed installation, four for a finished one.
QStringList coreLog(bool whole)
{
    QStringList lines{QStringLiteral("Installing bundled Orvane package..."),
                      QStringLiteral("Extracting orvane-bundle.tar.gz to ~/.npm-global...")};
    if (whole)
        lines << QStringLiteral("Linked ~/.npm-global/bin/orvane") << QStringLiteral("PATH configured in shell profile.");
    return lines;
}

// The fixture work of this scene in place of the installers and the gateway.
void swapInWork(InstallationViewModel &wizard, Scene scene)
{
    // The operations below are kept by the wizard and may run much later, so they hold the
    // installers through QPointers and check them before use.
    QPointer<NodeInstaller> node = wizard.nodeInstaller();
    QPointer<OrvaneInstaller> core = wizard.orvaneInstaller();
    // Starts from a copy of the present operations, so whatever a scene does not replace keeps its
    // real behaviour. The changes take effect only with setOperations at the end.
    InstallationViewModel::Operations operations = wizard.operations();
    if (scene == Scene::EnvironmentChecking) {
        // The real detection still runs, so the page has true facts to show, and then the step is
        // held in its checking state. The old function is captured before the assignment; calling
        // operations.detectOrvane from inside would lead back to this lambda.
        operations.detectOrvane = [real = operations.detectOrvane]() -> QCoro::Task<void> {
            co_await real();
            co_await QCoro::sleepFor(heldStep);
        };
    }
    if (scene == Scene::EnvironmentFailed) {
        // Reports the requirements as not met, with the disk space text as the one problem to
        // list.
        operations.checkRequirements = [] {
            return SystemEnvironment::Requirements{false, {status("install.requirement.diskSpace")}, false};
        };
    }
    // Stands in for the Node.js installer: it sets the log, progress, status and error the
    // installer shows, then returns the outcome the wizard acts on. If the installer is gone, it
    // fails with an empty message.
    operations.installNode = [node, scene]() -> QCoro::Task<Outcome> {
        if (!node)
            co_return std::unexpected(QString());
        if (scene == Scene::NodeRunning) {
            // The progress of 0.45 and the 45 in the status text describe the same moment and
            // should change together.
            node->showFixture(nodeLog(false), 0.45, status("install.node.status.extractingPercent", {45}), true);
            // Keeps the installation unfinished, so that the wizard stays on the progress card;
            // the return after it only ends the coroutine properly.
            co_await QCoro::sleepFor(heldStep);
            co_return Outcome{};
        }
        if (scene == Scene::NodeFailed) {
            // The one error supplies the last log line, the status text and the returned outcome,
            // so the page shows the same reason everywhere.
            const auto error = NodeInstallationError::installationFailed(QStringLiteral("tar: Unexpected EOF in archive"));
            node->showFixture(nodeLog(false) << QStringLiteral("Error: ") + error.localizedDescription(), 0.3,
                              error.localizedDescription(), false, error);
            co_return std::unexpected(error.localizedDescription());
        }
        // Also used by scenes that are neither running nor failed; NodeDone then rests on the
        // success card because its pause is held below.
        node->showFixture(nodeLog(true), 1.0, status("install.node.status.success"), false);
        co_return Outcome{};
    };
    // Follows the same pattern as installNode with the core's installer: running is held at 60
    // percent, failed returns its error, and the rest finish at once.
    operations.installOrvane = [core, scene]() -> QCoro::Task<Outcome> {
        if (!core)
            co_return std::unexpected(QString());
        if (scene == Scene::CoreRunning) {
            core->showFixture(coreLog(false), 0.6, status("install.orvane.status.extractingPercent", {60}), true);
            co_await QCoro::sleepFor(heldStep);
            co_return Outcome{};
        }
        if (scene == Scene::CoreFailed) {
            const auto error = OrvaneInstallationError::installFailed(QStringLiteral("EACCES: permission denied, mkdir '~/.npm-global/lib'"));
            core->showFixture(coreLog(false) << QStringLiteral("Error: ") + error.localizedDescription(), 0.2,
                              error.localizedDescription(), false, error);
            co_return std::unexpected(error.localizedDescription());
        }
        core->showFixture(coreLog(true), 1.0, status("install.orvane.status.complete"), false);
        co_return Outcome{};
    };
    // Both gateway operations answer from this one value, so a start that failed is never followed
    // by a check that finds the gateway running.
    const bool gatewayStarts = scene != Scene::CompleteFailed;
    operations.startGateway = [gatewayStarts]() -> QCoro::Task<Outcome> {
        if (gatewayStarts)
            co_return Outcome{};
        co_return std::unexpected(ServiceError::timeout().localizedDescription());
    };
    operations.gatewayIsRunning = [gatewayStarts]() -> QCoro::Task<bool> { co_return gatewayStarts; };
    // A done step stays on its success card, where it rests before moving on;
    // a failed start's later checks end at once.
    const bool holdsDoneStep = scene == Scene::NodeDone || scene == Scene::CoreDone;
    // The requested duration is ignored: a pause lasts either for the held hour or no time at all.
    operations.pause = [holdsDoneStep](std::chrono::milliseconds) -> QCoro::Task<void> {
        if (holdsDoneStep)
            co_await QCoro::sleepFor(heldStep);
    };
    wizard.setOperations(std::move(operations));
}

// Scenes that differ only in outcome share a step; what tells them apart is the work set by
// swapInWork or the token set in reach. The return after the switch serves only values outside the
// enumeration.
InstallationStep stepOf(Scene scene)
{
    switch (scene) {
    case Scene::Welcome: return InstallationStep::Welcome;
    case Scene::EnvironmentChecking:
    case Scene::EnvironmentFailed: return InstallationStep::EnvironmentCheck;
    case Scene::NodeRunning:
    case Scene::NodeDone:
    case Scene::NodeFailed: return InstallationStep::NodeInstallation;
    case Scene::CoreRunning:
    case Scene::CoreDone:
    case Scene::CoreFailed: return InstallationStep::OrvaneInstallation;
    case Scene::Configuration:
    case Scene::ConfigurationShortToken: return InstallationStep::Configuration;
    case Scene::Complete:
    case Scene::CompleteFailed: return InstallationStep::Complete;
    }
    return InstallationStep::Welcome;
}

// What the steps before this one left: Node.js and the core installed, the
// token saved.
void markEarlierSteps(InstallationState &state, InstallationStep step)
{
    state.setNodeInstallationRequired(true);
    state.setOrvaneInstallationRequired(true);
    // The comparisons depend on the steps being declared in wizard order. For OrvaneInstallation
    // the Node.js step is marked complete, while the core and the configuration are not.
    state.setNodeInstallationComplete(step > InstallationStep::NodeInstallation);
    state.setOrvaneInstallationComplete(step > InstallationStep::OrvaneInstallation);
    state.setConfigurationComplete(step > InstallationStep::Configuration);
}

// The item that shows the scene has reached its state.
QString sign(Scene scene)
{
    // The running, done and failed cards have the same names in the Node.js and the core step, so
    // the step opened in reach decides which of the two is seen.
    switch (scene) {
    case Scene::Welcome: return QStringLiteral("stepPage");
    case Scene::EnvironmentChecking: return QStringLiteral("resultCard");
    case Scene::EnvironmentFailed: return QStringLiteral("problemBox");
    case Scene::NodeRunning:
    case Scene::CoreRunning: return QStringLiteral("progressCard");
    case Scene::NodeDone:
    case Scene::CoreDone: return QStringLiteral("successCard");
    case Scene::NodeFailed:
    case Scene::CoreFailed: return QStringLiteral("failureCard");
    case Scene::Configuration: return QStringLiteral("tokenCard");
    case Scene::ConfigurationShortToken: return QStringLiteral("tokenTooShort");
    case Scene::Complete:
    case Scene::CompleteFailed: return QStringLiteral("summaryCard");
    }
    return QStringLiteral("stepPage");
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    // The stage may be destroyed while this coroutine is suspended. After a wait, guard is
    // therefore checked before stage is used again, and the wizard gets the same treatment through
    // its own QPointer.
    QPointer<ScreenshotStage> guard(&stage);
    auto initial = stage.reachInitialScreen(false);
    const Result shown = co_await std::move(initial);
    if (!guard || !shown)
        co_return shown;
    QPointer<InstallationViewModel> wizard = stage.app()->services()->installationViewModel();
    // Has to happen before the wizard opens, or a step could start the real work.
    swapInWork(*wizard, scene);
    const InstallationStep step = stepOf(scene);
    // True for every step after Node.js, and for NodeDone, whose card describes the finished
    // runtime. CoreRunning, for example, gets the runtime here but skips the core below.
    if (step > InstallationStep::NodeInstallation || scene == Scene::NodeDone) {
        // What the Node.js step installs, so that the pages name that runtime.
        if (const Result installed = stage.installBundledNode(); !installed)
            co_return installed;
        // Installing the files does not by itself update what the environment knows, so detection
        // runs again before the pages read it.
        co_await wizard->systemEnvironment()->detectNode();
        if (!guard || !wizard)
            co_return std::unexpected(QStringLiteral("the run ended"));
    }
    // The same rule one step later: CoreDone and the configuration and complete steps have the
    // core installed, CoreRunning and CoreFailed do not.
    if (step > InstallationStep::OrvaneInstallation || scene == Scene::CoreDone) {
        // The summary and the core's success card name the core the fixture put in.
        if (const Result installed = stage.installCore(); !installed)
            co_return installed;
        co_await wizard->systemEnvironment()->detectOrvane();
        if (!guard || !wizard)
            co_return std::unexpected(QStringLiteral("the run ended"));
    }
    // The flags are set before the wizard is shown, so its pages find the earlier steps already
    // done.
    markEarlierSteps(*wizard->installationState(), step);
    // Only the two configuration scenes set a token here: one generated, and one of five
    // characters for the too-short message.
    if (scene == Scene::Configuration)
        wizard->generateRandomToken();
    if (scene == Scene::ConfigurationShortToken)
        wizard->setGatewayAuthToken(QStringLiteral("short"));
    // The wizard opens on its first step; the scene's step follows.
    stage.router()->startInstallation();
    // The jump to the scene's step waits until the route is reached, since opening the wizard
    // begins at its first step.
    auto route = stage.waitForRoute(MainContentRouter::Installation);
    const Result routed = co_await std::move(route);
    if (!guard || !routed)
        co_return routed;
    if (!wizard)
        co_return std::unexpected(QStringLiteral("the run ended"));
    wizard->installationState()->goToStep(step);
    // The summary card alone does not tell whether the start has ended, so these scenes first wait
    // for its result: a started gateway for Complete, an error for CompleteFailed.
    if (scene == Scene::Complete || scene == Scene::CompleteFailed) {
        auto started = stage.waitUntil([wizard, scene] {
            return wizard && (scene == Scene::Complete ? wizard->gatewayStarted() : wizard->hasGatewayError());
        }, QStringLiteral("the gateway start to end"));
        const Result ended = co_await std::move(started);
        if (!guard || !ended)
            co_return ended;
    }
    co_return co_await stage.waitForPage(sign(scene));
}

// The scenes are added in the order of the wizard's steps, and within an installation step as
// running, done and failed.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("install-welcome"), QStringLiteral("Installation wizard: the welcome step"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Welcome);
                 });
    registry.add(QStringLiteral("install-environment"), QStringLiteral("Installation wizard: the environment check under way, the machine's facts"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::EnvironmentChecking);
                 });
    registry.add(QStringLiteral("install-environment-failed"), QStringLiteral("Installation wizard: the environment check with a requirement not met, with Retry"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::EnvironmentFailed);
                 });
    registry.add(QStringLiteral("install-node"), QStringLiteral("Installation wizard: Node.js being extracted, its log and progress"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::NodeRunning);
                 });
    registry.add(QStringLiteral("install-node-done"), QStringLiteral("Installation wizard: Node.js installed, its version and place"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::NodeDone);
                 });
    registry.add(QStringLiteral("install-node-failed"), QStringLiteral("Installation wizard: the Node.js installation failed, with what to try"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::NodeFailed);
                 });
    registry.add(QStringLiteral("install-core"), QStringLiteral("Installation wizard: the core being installed, its log and progress"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::CoreRunning);
                 });
    registry.add(QStringLiteral("install-core-done"), QStringLiteral("Installation wizard: the core installed, its version and place"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::CoreDone);
                 });
    registry.add(QStringLiteral("install-core-failed"), QStringLiteral("Installation wizard: the core installation failed, with what to try"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::CoreFailed);
                 });
    registry.add(QStringLiteral("install-config"), QStringLiteral("Installation wizard: the gateway token step with a generated token"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Configuration);
                 });
    registry.add(QStringLiteral("install-config-short"), QStringLiteral("Installation wizard: a token too short, Continue off and the reason under the field"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::ConfigurationShortToken);
                 });
    registry.add(QStringLiteral("install-complete"), QStringLiteral("Installation wizard: the summary with the gateway running"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Complete);
                 });
    registry.add(QStringLiteral("install-complete-failed"), QStringLiteral("Installation wizard: the summary with the gateway start failed"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::CompleteFailed);
                 });
}

} // namespace ScreenshotInstallationScenes
