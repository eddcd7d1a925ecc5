#pragma once

#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QString>

// The models of one configured provider, for the model pickers.
struct ConfiguredProviderModelSource
{
    QString providerKey;
    QList<PresetModel> models;

    bool operator==(const ConfiguredProviderModelSource &) const = default;
};
