#include "Features/Settings/Providers/CustomProviderListModel.h"

#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Settings/ProviderConfiguration/ProviderTitle.h"

CustomProviderListModel::CustomProviderListModel(QObject *parent)
    : ValueListModel(parent)
{
}

void CustomProviderListModel::setViewModel(DashboardViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (viewModel)
        connect(viewModel, &DashboardViewModel::configuredCustomProvidersChanged, this, &CustomProviderListModel::follow);
    follow();
    Q_EMIT viewModelChanged();
}

void CustomProviderListModel::follow()
{
    setValues(m_viewModel ? m_viewModel->configuredCustomProviders() : QList<ConfiguredCustomProvider>());
}

bool CustomProviderListModel::isConfigured(const ConfiguredCustomProvider &provider)
{
    return !provider.baseUrl.trimmed().isEmpty() && !provider.models.isEmpty();
}

QVariant CustomProviderListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ConfiguredCustomProvider &provider = values().at(index.row());
    switch (role) {
    case ProviderKeyRole: return provider.key;
    case TitleRole: return providerTitle(provider.baseUrl, provider.key, provider.key);
    case BaseUrlRole: return provider.baseUrl;
    case ModelCountRole: return int(provider.models.size());
    case IsConfiguredRole: return isConfigured(provider);
    default: return {};
    }
}

QHash<int, QByteArray> CustomProviderListModel::roleNames() const
{
    return {{ProviderKeyRole, "providerKey"},
            {TitleRole, "title"},
            {BaseUrlRole, "baseUrl"},
            {ModelCountRole, "modelCount"},
            {IsConfiguredRole, "isConfigured"}};
}

DashboardViewModel *CustomProviderListModel::viewModel() const
{
    return m_viewModel;
}
