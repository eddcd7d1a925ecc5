/*
 * Stores what it is given and tells listeners about it. Most setters ignore an equal value, so
 * that a repeated load does not make views redo their work; the task count and the pick lists are
 * announced on each call. Values are stored before the signal, so a handler that reads back gets
 * the new state.
 */
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"

ModelSettingsViewModel::ModelSettingsViewModel(QObject *parent)
    : QObject(parent)
{
}

void ModelSettingsViewModel::setModels(const QList<ModelInfo> &models)
{
    if (m_models == models)
        return;
    m_models = models;
    Q_EMIT modelsChanged();
}

void ModelSettingsViewModel::setModelOverview(const ModelOverview &overview)
{
    if (m_modelOverview == overview)
        return;
    m_modelOverview = overview;
    Q_EMIT modelOverviewChanged();
}

// Every assignment is published, also an equal one.
void ModelSettingsViewModel::setMaxConcurrentTasks(int count)
{
    m_maxConcurrentTasks = count;
    Q_EMIT maxConcurrentTasksChanged();
}

void ModelSettingsViewModel::setFallbackModels(const QStringList &models)
{
    if (m_fallbackModels == models)
        return;
    m_fallbackModels = models;
    Q_EMIT fallbackModelsChanged();
}

void ModelSettingsViewModel::setImageFallbackModels(const QStringList &models)
{
    if (m_imageFallbackModels == models)
        return;
    m_imageFallbackModels = models;
    Q_EMIT imageFallbackModelsChanged();
}

void ModelSettingsViewModel::setIsLoadingModels(bool loading)
{
    if (m_isLoadingModels == loading)
        return;
    m_isLoadingModels = loading;
    Q_EMIT isLoadingModelsChanged();
}

void ModelSettingsViewModel::setAvailableModels(const QList<ProviderModelGroup> &groups,
                                                const QList<ModelOption> &settingsOptions)
{
    // Both lists are in place before the single signal, so a handler cannot see a new one beside
    // an old one.
    m_availableModelGroups = groups;
    m_availableModelsForSettings = settingsOptions;
    Q_EMIT availableModelsChanged();
}

QVariantList ModelSettingsViewModel::modelList() const
{
    // QML reads the table as a list of variants, so each model is wrapped. The list is built anew
    // on each read.
    QVariantList list;
    for (const ModelInfo &model : m_models)
        list.append(QVariant::fromValue(model));
    return list;
}
