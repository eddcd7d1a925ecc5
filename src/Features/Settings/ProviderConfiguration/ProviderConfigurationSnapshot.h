#pragma once

#include "Shared/Models/ConfiguredCustomProvider.h"
#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QString>

// The provider part of the settings form, taken before a provider write and
// put back when the write fails.
struct ProviderConfigurationSnapshot
{
    QString modelBaseUrl;
    QString modelApiKey;
    QString selectedProviderKey;
    QString providerApi;
    QList<PresetModel> configuredModels;
    QString activeServiceSource;
    QList<ConfiguredCustomProvider> customProviders;

    bool operator==(const ProviderConfigurationSnapshot &) const = default;
};
