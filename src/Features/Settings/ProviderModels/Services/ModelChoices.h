#pragma once

#include "Features/Settings/ProviderModels/Models/ProviderModelGroup.h"
#include "Shared/Models/ConfiguredProviderModelSource.h"
#include "Shared/Models/ModelOption.h"
#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The two model pick lists: the composer's groups by provider and the flat
// settings list, built from local configuration and merged with the core's list.
class ModelChoices
{
public:
    static inline const QString hostedKey = QStringLiteral("quorvex");
    static inline const QString hostedDisplayName = QStringLiteral("Quorvex");
    static inline const QString customKey = QStringLiteral("custom");
    static inline const QString customDisplayName = QStringLiteral("Custom");
    static constexpr QChar separator = u'/';

    using ModelFilter = std::function<QList<PresetModel>(const QList<PresetModel> &)>;

    // What the local lists are built from.
    struct LocalInputs
    {
        QList<ConfiguredProviderModelSource> sources; // ascending by key
        QString activeKey;
        QList<PresetModel> editedConfiguredModels;
        std::optional<QList<PresetModel>> hostedPresetModels; // none without a "quorvex" preset
        ModelFilter membershipFilter;                         // empty without a membership manager
    };

    // The hosted key, else the form's provider, else the selected agent's
    // provider (never the hosted one), else "custom".
    static QString activeModelProviderKey(const QString &editedActiveServiceSource,
                                          const QString &editedSelectedProviderKey,
                                          const std::optional<QString> &selectedAgentModel);

    static QList<ProviderModelGroup> localProviderModelGroups(const LocalInputs &inputs);
    static QList<ModelOption> localModelOptionsForActiveProvider(const QString &activeKey,
                                                                 const QList<PresetModel> &editedConfiguredModels,
                                                                 const std::optional<QList<PresetModel>> &hostedPresetModels);
    static QList<ModelOption> modelsForActiveProvider(const QList<ModelOption> &options, const QString &activeKey);
    // Runtime models never make groups; the hosted group takes no unknown ones.
    static QList<ProviderModelGroup> mergeModelGroups(const QList<ProviderModelGroup> &base,
                                                      const QList<ModelOption> &overlay);
    static QList<ModelOption> mergeModelOptions(const QList<ModelOption> &base, const QList<ModelOption> &overlay,
                                                bool appendUnknown);
    static QList<ModelOption> modelOptions(const QList<PresetModel> &models, const QString &providerKey);
    // The first option of every runtime id, in order.
    static QList<ModelOption> dedupeModelOptions(const QList<ModelOption> &options);
    static QList<ModelOption> flattenModelGroups(const QList<ProviderModelGroup> &groups);

    // What the composer should start with when nothing is chosen: the core's
    // default model, else the first listed option; none when nothing is known.
    static std::optional<QString> composerDefaultChoice(const QString &activeComposerModel, const QString &coreDefaultModel,
                                                        const QList<ProviderModelGroup> &groups,
                                                        const QList<ModelOption> &settingsOptions);
};
