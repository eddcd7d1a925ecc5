/*
 * Presents the settings form's custom providers to QML as list rows. setForm moves the change
 * connection from the old form to the new one and then calls follow(), which copies the form's
 * current providers into the base model. Later registry changes arrive through that same slot, and
 * data() answers from the copied values rather than from the form.
 */
#include "Features/Settings/Providers/CustomProviderListModel.h"

#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Settings/ProviderConfiguration/ProviderTitle.h"

CustomProviderListModel::CustomProviderListModel(QObject *parent)
    : ValueListModel(parent)
{
}

void CustomProviderListModel::setForm(ProviderSettingsForm *form)
{
    if (m_form == form)
        return;
    if (m_form)
        disconnect(m_form, nullptr, this, nullptr);
    m_form = form;
    if (form)
        connect(form, &ProviderSettingsForm::configuredCustomProvidersChanged, this, &CustomProviderListModel::follow);
    // The signal only reports later changes, so the present registry is loaded here. A null form
    // empties the list.
    follow();
    Q_EMIT formChanged();
}

void CustomProviderListModel::follow()
{
    setValues(m_form ? m_form->configuredCustomProviders() : QList<ConfiguredCustomProvider>());
}

bool CustomProviderListModel::isConfigured(const ConfiguredCustomProvider &provider)
{
    // A base URL of blanks counts as missing, so "  " with two models is still not configured.
    return !provider.baseUrl.trimmed().isEmpty() && !provider.models.isEmpty();
}

QVariant CustomProviderListModel::data(const QModelIndex &index, int role) const
{
    // Guards the at() below, which must not be given a row out of range.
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

ProviderSettingsForm *CustomProviderListModel::form() const
{
    return m_form;
}
