#pragma once

#include "Core/Command/CoreCommandOperations.h"

class BillingPageViewModel;
class DashboardViewModel;
class ModelsPageViewModel;
class ProviderSettingsForm;
class QObject;

// The settings form, whose saves reload the agents and the model lists.
ProviderSettingsForm *makeSettingsForm(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                       QObject *owner);
// The models page over the core's model table.
ModelsPageViewModel *makeModelsPage(DashboardViewModel *dashboard, QObject *owner);
// The billing page over the dashboard's membership, which comes and goes with the sign-in.
BillingPageViewModel *makeBillingPage(DashboardViewModel *dashboard, QObject *owner);
