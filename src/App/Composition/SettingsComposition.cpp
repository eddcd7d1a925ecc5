#include "App/Composition/SettingsComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Settings/Account/BillingPageViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"

ProviderSettingsForm *makeSettingsForm(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                       QObject *owner)
{
    ProviderSettingsFormOperations operations;
    operations.setPerformingAction = [dashboard](bool performing) { dashboard->setIsPerformingAction(performing); };
    operations.core = core;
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

BillingPageViewModel *makeBillingPage(DashboardViewModel *dashboard, QObject *owner)
{
    auto *page = new BillingPageViewModel(owner);
    const auto follow = [dashboard, page] { page->setMembershipManager(dashboard->membershipManager()); };
    QObject::connect(dashboard, &DashboardViewModel::membershipManagerChanged, page, follow);
    follow();
    return page;
}
