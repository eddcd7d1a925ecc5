#include "App/Composition/SettingsComposition.h"

#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Status/Services/ServiceControl.h"

ProviderSettingsForm *makeSettingsForm(AppSettingsManager *settings, std::shared_ptr<const ProviderPresetManager> presets,
                                       CoreModelTable *models, ServiceControl *control,
                                       ProviderSettingsFormOperations operations, QObject *owner)
{
    operations.loadModels = [models] { return models->loadModels(); };
    operations.loadModelsForSettings = [models] { return models->loadModelsForSettings(); };
    operations.refreshAvailableModels = [models] { models->refreshAvailableModelsForCurrentProvider(); };
    operations.restartService = [control] { return control->restart(); };
    auto *form = new ProviderSettingsForm(settings, std::move(operations), std::move(presets), owner);
    models->setProviderSettingsForm(form);
    return form;
}

ModelsPageViewModel *makeModelsPage(CoreModelTable *models, QObject *owner)
{
    ModelsPageOperations operations;
    operations.loadModels = [models] { return models->loadModels(); };
    operations.changeModels = [models](CoreModelCommands::Change change, QString modelId) {
        return models->changeModels(change, std::move(modelId));
    };
    return new ModelsPageViewModel(models->state(), std::move(operations), owner);
}
