#include "App/Composition/RecommendedExtrasComposition.h"

#include "App/RecommendedExtrasBootstrap.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QPointer>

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
    RecommendedInstallOperations plugins = skills;
    RecommendedExtrasBootstrap::Reports reports;
    reports.notifySuccess = core.showSuccess;
    reports.notifyError = core.showError;
    auto *bootstrap = new RecommendedExtrasBootstrap(std::move(skills), std::move(plugins), std::move(reports), owner);
    QObject::connect(service, &OrvaneService::statusChanged, bootstrap, &RecommendedExtrasBootstrap::trigger);
    QObject::connect(prompt, &RecommendedExtrasPrompt::answered, bootstrap, &RecommendedExtrasBootstrap::trigger);
    return bootstrap;
}

void showRecommendedExtrasWhenInstalled(RecommendedExtrasBootstrap *bootstrap, SkillsViewModel *skills,
                                        DashboardPages *pages)
{
    QObject::connect(bootstrap, &RecommendedExtrasBootstrap::extrasInstalled, skills,
                     [skills, pages = QPointer<DashboardPages>(pages)] {
        skills->startLoadSkillMarket(false);
        if (PluginsPageViewModel *plugins = pages ? pages->pluginsPage() : nullptr; plugins && plugins->isShown())
            plugins->load(false);
    });
}
