// The settings form of the gateway and providers pages and its save.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Settings/ProviderModels/Models/ProviderPresetManager.h"

void DashboardViewModel::setEditedModelBaseUrl(const QString &url)
{
    if (m_editedModelBaseUrl == url)
        return;
    m_editedModelBaseUrl = url;
    Q_EMIT editedFieldsChanged();
}

void DashboardViewModel::setEditedQuorvexApiKey(const QString &key)
{
    if (m_editedQuorvexApiKey == key)
        return;
    m_editedQuorvexApiKey = key;
    Q_EMIT editedFieldsChanged();
}

// The validated save with its reloads lands with the provider pages.
QCoro::Task<> DashboardViewModel::saveConfiguration()
{
    co_return;
}

QCoro::Task<> DashboardViewModel::saveAndRestartService()
{
    co_await saveConfiguration();
}

void DashboardViewModel::startSaveConfiguration()
{
    saveConfiguration();
}

void DashboardViewModel::startSaveAndRestartService()
{
    saveAndRestartService();
}

void DashboardViewModel::openProviderPresetFile() const
{
    m_presetManager->openPresetFile();
}
