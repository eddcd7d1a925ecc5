#pragma once

#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QString>

// In-memory form of one custom entry of `models.providers`.
struct ConfiguredCustomProvider
{
    QString key;
    QString baseUrl;
    QString apiKey;
    QString api;
    QList<PresetModel> models;

    bool operator==(const ConfiguredCustomProvider &) const = default;
};
