#pragma once

#include "Shared/Models/PresetModelCost.h"

#include <QString>
#include <QStringList>

// One model of a provider, as listed in a provider entry of the core's
// configuration and in the provider presets.
struct PresetModel
{
    QString id;
    QString name;
    bool reasoning = false;
    QStringList input; // input kinds, such as "text" and "image"
    PresetModelCost cost;
    qint64 contextWindow = 0;
    qint64 maxTokens = 0;

    bool acceptsImages() const { return input.contains(QStringLiteral("image")); }

    bool operator==(const PresetModel &) const = default;
};
