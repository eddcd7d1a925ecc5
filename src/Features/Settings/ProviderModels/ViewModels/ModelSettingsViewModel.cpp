#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"

ModelSettingsViewModel::ModelSettingsViewModel(QObject *parent)
    : QObject(parent)
{
}

void ModelSettingsViewModel::setDefaultModel(const QString &model)
{
    if (m_defaultModel == model)
        return;
    m_defaultModel = model;
    Q_EMIT defaultModelChanged();
}

// Every assignment is published, also an equal one.
void ModelSettingsViewModel::setMaxConcurrentTasks(int count)
{
    m_maxConcurrentTasks = count;
    Q_EMIT maxConcurrentTasksChanged();
}
