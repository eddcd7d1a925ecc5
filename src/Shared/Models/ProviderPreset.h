#pragma once

#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QString>

// One model provider known in advance, with the models it offers.
struct ProviderPreset
{
    QString key;
    QString displayName;
    QString baseUrl;
    QString api;
    QList<PresetModel> models;

    bool operator==(const ProviderPreset &) const = default;
};
