/*
 * Forwards the page's load and change requests to the functions supplied by the host, keeping only
 * the busy flag itself. The row actions all pass through startChange, which pairs the kind of
 * change with a model id. The host sets the busy flag through setPerformingAction; starting an
 * operation here does not touch it.
 */
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"

#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"

ModelsPageViewModel::ModelsPageViewModel(ModelSettingsViewModel *modelSettings, ModelsPageOperations operations,
                                         QObject *parent)
    : QObject(parent)
    , m_modelSettings(modelSettings)
    , m_operations(std::move(operations))
{
}

void ModelsPageViewModel::setPerformingAction(bool performing)
{
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    Q_EMIT isPerformingActionChanged();
}

void ModelsPageViewModel::startLoadModels()
{
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on after
    // its task object is gone.
    m_operations.loadModels();
}

void ModelsPageViewModel::startSetDefaultModel(const ModelInfo &model)
{
    startChange(CoreModelCommands::Change::setDefault, model.modelId);
}

void ModelsPageViewModel::startSetImageModel(const ModelInfo &model)
{
    startChange(CoreModelCommands::Change::setImage, model.modelId);
}

void ModelsPageViewModel::startAddFallback(const ModelInfo &model)
{
    startChange(CoreModelCommands::Change::addFallback, model.modelId);
}

void ModelsPageViewModel::startAddImageFallback(const ModelInfo &model)
{
    startChange(CoreModelCommands::Change::addImageFallback, model.modelId);
}

void ModelsPageViewModel::startRemoveFallback(const QString &modelId)
{
    startChange(CoreModelCommands::Change::removeFallback, modelId);
}

void ModelsPageViewModel::startRemoveImageFallback(const QString &modelId)
{
    startChange(CoreModelCommands::Change::removeImageFallback, modelId);
}

void ModelsPageViewModel::startChange(CoreModelCommands::Change change, const QString &modelId)
{
    // Nothing is awaited or reported back here, so the supplied function has to deal with its own
    // result.
    m_operations.changeModels(change, modelId);
}
