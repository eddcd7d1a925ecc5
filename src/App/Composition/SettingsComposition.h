#pragma once

#include "Features/Settings/ViewModels/ProviderSettingsFormOperations.h"

#include <memory>

class AppSettingsManager;
class CoreModelTable;
class ModelsPageViewModel;
class ProviderPresetManager;
class ProviderSettingsForm;
class QObject;
class ServiceControl;

// The settings form over the stored settings, whose saves reload the model
// lists and restart the service; `operations` come with the window's parts.
ProviderSettingsForm *makeSettingsForm(AppSettingsManager *settings, std::shared_ptr<const ProviderPresetManager> presets,
                                       CoreModelTable *models, ServiceControl *control,
                                       ProviderSettingsFormOperations operations, QObject *owner);
// The models page over the core's model table.
ModelsPageViewModel *makeModelsPage(CoreModelTable *models, QObject *owner);
