#include "App/Composition/RecommendedExtrasComposition.h"

#include "App/Composition/CoreServiceComposition.h"
#include "App/RecommendedExtrasBootstrap.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QPointer>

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
