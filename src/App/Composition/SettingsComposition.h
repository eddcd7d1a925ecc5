#pragma once

#include "App/Composition/DashboardWindow.h"
#include "Core/Command/CoreCommandOperations.h"

class AccountManagers;
class BillingPageViewModel;
class CoreModelTable;
class DashboardViewModel;
class ModelsPageViewModel;
class ProviderSettingsForm;
class QObject;
class ServiceControl;

// The settings form over the stored settings and the window's model table,
// whose saves reload the model lists and the agents and restart the service.
ProviderSettingsForm *makeSettingsForm(const DashboardWindow &window, const CoreCommandOperations &core,
                                       ServiceControl *control, QObject *owner);
// The billing page over the window's membership, which comes and goes with the sign-in.
BillingPageViewModel *makeBillingPage(AccountManagers *accounts, QObject *owner);
// The models page over the core's model table.
ModelsPageViewModel *makeModelsPage(CoreModelTable *models, QObject *owner);
