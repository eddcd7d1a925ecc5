#pragma once

#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"

#include <QVariantList>

// A model state the view tests fill from QML: rows as plain objects.
class ScriptedModelSettings : public ModelSettingsViewModel
{
    Q_OBJECT

public:
    using ModelSettingsViewModel::ModelSettingsViewModel;

    // Each row: {modelId, input, contextLength, local, authenticated, isDefault, supportsImage}.
    Q_INVOKABLE void script(const QVariantList &rows, const QStringList &fallbacks, const QStringList &imageFallbacks,
                            const QString &imageModel, bool loading);
};
