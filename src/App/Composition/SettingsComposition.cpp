/*
 * Builds the settings form, the billing page and the models page, and ties them to the objects
 * that outlast a single sign-in or load. The form's operations are collected in two steps: the
 * public function adds those of the dashboard and the service, the helper those of the model table
 * and the service control. Form and billing page take the present membership once and then follow
 * its change signal.
 */
#include "App/Composition/SettingsComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "Core/Auth/AccountManagers.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Settings/Account/BillingPageViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Status/Services/ServiceControl.h"

#include <QPointer>

namespace {

// Completes the operations begun by the caller. The four assigned here replace whatever the caller
// put in those fields, and the raw model table and control pointers must stay valid as long as the
// form can call them.
ProviderSettingsForm *makeSettingsForm(AppSettingsManager *settings, std::shared_ptr<const ProviderPresetManager> presets,
                                       CoreModelTable *models, ServiceControl *control,
                                       ProviderSettingsFormOperations operations, QObject *owner)
{
    operations.loadModels = [models] { return models->loadModels(); };
    operations.loadModelsForSettings = [models] { return models->loadModelsForSettings(); };
    operations.refreshAvailableModels = [models] { models->refreshAvailableModelsForCurrentProvider(); };
    operations.restartService = [control] { return control->restart(); };
    auto *form = new ProviderSettingsForm(settings, std::move(operations), std::move(presets), owner);
    // The link runs both ways: the form loads through the table, and the table is told of the
    // form, which therefore has to exist first.
    models->setProviderSettingsForm(form);
    return form;
}

} // namespace

ProviderSettingsForm *makeSettingsForm(const DashboardWindow &window, const CoreCommandOperations &core,
                                       ServiceControl *control, QObject *owner)
{
    DashboardViewModel *dashboard = window.dashboard;
    ProviderSettingsFormOperations operations;
    operations.setPerformingAction = busyMark(dashboard);
    operations.core = core;
    operations.reloadAgents = [dashboard] { dashboard->loadAvailableAgents(); };
    // A destroyed service counts as not running.
    operations.isServiceRunning = [service = QPointer(window.service)] {
        return service && service->status() == ServiceStatus::Running;
    };
    auto *form = makeSettingsForm(window.settings, window.presets, window.models, control,
                                  std::move(operations), owner);
    AccountManagers *accounts = window.accounts;
    // The signal reports later changes only, so the membership already present is set directly.
    form->setMembershipManager(accounts->membership());
    QObject::connect(accounts, &AccountManagers::membershipChanged, form,
                     [accounts, form] { form->setMembershipManager(accounts->membership()); });
    return followPerformingAction(dashboard, form);
}

BillingPageViewModel *makeBillingPage(AccountManagers *accounts, QObject *owner)
{
    auto *page = new BillingPageViewModel(owner);
    // The membership is fetched anew on each call because the account managers can replace it; a
    // captured pointer would go stale.
    const auto follow = [accounts, page] { page->setMembershipManager(accounts->membership()); };
    QObject::connect(accounts, &AccountManagers::membershipChanged, page, follow);
    // Gives the page its first membership, which may have been there before the connection.
    follow();
    return page;
}

ModelsPageViewModel *makeModelsPage(CoreModelTable *models, QObject *owner)
{
    ModelsPageOperations operations;
    operations.loadModels = [models] { return models->loadModels(); };
    // The model id is taken by value and moved on, so the table's call does not depend on the
    // lifetime of the caller's string.
    operations.changeModels = [models](CoreModelCommands::Change change, QString modelId) {
        return models->changeModels(change, std::move(modelId));
    };
    return new ModelsPageViewModel(models->state(), std::move(operations), owner);
}
