/*
 * Wires the prompt and the service to a bootstrap that installs recommended skills and plugins.
 * Status changes and answers both lead to the same trigger, while the callbacks let the bootstrap
 * ask whether the gateway runs and the user agreed. Beside that, a coroutine looks up names for
 * the question, and a later connection refreshes the lists after an install.
 */
#include "App/Composition/RecommendedExtrasComposition.h"

#include "App/RecommendedExtrasBootstrap.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Plugins/Services/RecommendedPluginBootstrapper.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QPointer>

namespace {

// Names in the question what a yes would install.
QCoro::Task<> offerRecommendedNames(QPointer<RecommendedExtrasPrompt> prompt)
{
    // The prompt can be destroyed during either wait, so it is checked after each one; both name
    // lists are set together once the second has arrived.
    const QStringList skills = co_await RecommendedSkillBootstrapper::recommendedDisplayNames();
    if (!prompt)
        co_return;
    const QStringList plugins = co_await RecommendedPluginBootstrapper::recommendedDisplayNames();
    if (!prompt)
        co_return;
    prompt->setOffered(skills, plugins);
}

void nameOffersWhenAsked(RecommendedExtrasPrompt *prompt)
{
    const auto nameIfAsked = [prompt = QPointer<RecommendedExtrasPrompt>(prompt)] {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle, and the coroutine keeps its own weak pointer.
        if (prompt && prompt->isPresented())
            offerRecommendedNames(prompt);
    };
    QObject::connect(prompt, &RecommendedExtrasPrompt::isPresentedChanged, prompt, nameIfAsked);
    // A prompt that is already presented sends no further change signal, so it is checked once by
    // hand.
    nameIfAsked();
}

} // namespace

RecommendedExtrasBootstrap *startRecommendedExtrasBootstrap(RecommendedExtrasPrompt *prompt, OrvaneService *service,
                                                            const CoreCommandOperations &core, QObject *owner)
{
    const auto isGatewayRunning = [service = QPointer<OrvaneService>(service)] {
        return service && service->status() == ServiceStatus::Running;
    };
    const auto installApproved = [prompt = QPointer<RecommendedExtrasPrompt>(prompt)] {
        return prompt && prompt->installApproved();
    };
    RecommendedInstallOperations skills;
    skills.runCommand = core.runCommand;
    skills.isGatewayRunning = isGatewayRunning;
    skills.installApproved = installApproved;
    // The plugins get the same runner and conditions as the skills. The copy has to come before
    // the move into the bootstrap below, which empties the original.
    RecommendedInstallOperations plugins = skills;
    RecommendedExtrasBootstrap::Reports reports;
    reports.notifySuccess = core.showSuccess;
    reports.notifyError = core.showError;
    auto *bootstrap = new RecommendedExtrasBootstrap(std::move(skills), std::move(plugins), std::move(reports), owner);
    QObject::connect(service, &OrvaneService::statusChanged, bootstrap, &RecommendedExtrasBootstrap::trigger);
    QObject::connect(prompt, &RecommendedExtrasPrompt::answered, bootstrap, &RecommendedExtrasBootstrap::trigger);
    nameOffersWhenAsked(prompt);
    return bootstrap;
}

void showRecommendedExtrasWhenInstalled(RecommendedExtrasBootstrap *bootstrap, SkillsViewModel *skills,
                                        DashboardPages *pages)
{
    // The skills view model is the context object, so the connection ends with it and its raw
    // pointer stays valid. The pages have no such tie and are held weakly.
    QObject::connect(bootstrap, &RecommendedExtrasBootstrap::extrasInstalled, skills,
                     [skills, pages = QPointer<DashboardPages>(pages)] {
        skills->startLoadSkillMarket(false);
        // A plugins page that is missing or hidden is left alone.
        if (PluginsPageViewModel *plugins = pages ? pages->pluginsPage() : nullptr; plugins && plugins->isShown())
            plugins->load(false);
    });
}
