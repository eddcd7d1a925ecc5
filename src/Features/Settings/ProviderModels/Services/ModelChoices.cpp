/*
 * Builds the model choices shown for the hosted and custom providers and picks a default among
 * them. Preset models become options whose ids carry the provider key as a prefix, and these form
 * at most two groups, hosted first. A list from the core can then be laid over the groups to
 * refresh names and tags and to add custom models. Every merged or flattened list passes through
 * one dedupe step in which the first entry wins, so the order of appending decides which duplicate
 * stays. All functions work on their arguments alone.
 */
#include "Features/Settings/ProviderModels/Services/ModelChoices.h"

#include "Features/Settings/ProviderModels/Models/ModelOverview.h"

#include <QHash>
#include <QSet>

namespace {

// The part before the first separator. Both "m" and "/m" give an empty prefix, which callers treat
// as no provider.
QString providerPrefix(const QString &id)
{
    const qsizetype slash = id.indexOf(ModelChoices::separator);
    return slash <= 0 ? QString() : id.left(slash);
}

// An unset filter lets every model through.
QList<PresetModel> filtered(const ModelChoices::ModelFilter &filter, const QList<PresetModel> &models)
{
    return filter ? filter(models) : models;
}

} // namespace

// The edited form goes before the agent's model: the hosted source first, then the selected
// provider, then the agent model's prefix, and last the custom key.
QString ModelChoices::activeModelProviderKey(const QString &editedActiveServiceSource,
                                             const QString &editedSelectedProviderKey,
                                             const std::optional<QString> &selectedAgentModel)
{
    if (editedActiveServiceSource == hostedKey)
        return hostedKey;
    if (!editedSelectedProviderKey.isEmpty())
        return editedSelectedProviderKey;
    if (selectedAgentModel && selectedAgentModel->contains(separator)) {
        const QString provider = selectedAgentModel->section(separator, 0, 0);
        // Hosted was already ruled out by the form above, so an agent model with the hosted prefix
        // doesn't bring it back and the custom key is returned.
        if (provider != hostedKey)
            return provider;
    }
    return customKey;
}

QList<ProviderModelGroup> ModelChoices::localProviderModelGroups(const LocalInputs &inputs)
{
    QList<PresetModel> hosted;
    // Only the first hosted source is read, even if its list is empty.
    for (const ConfiguredProviderModelSource &source : inputs.sources) {
        if (source.providerKey == hostedKey) {
            hosted = source.models;
            break;
        }
    }
    hosted = filtered(inputs.membershipFilter, hosted);
    // The presets step in when nothing is configured and also when the filter removed everything
    // configured. They go through the same filter, so they can't bring back a model it refuses.
    if (hosted.isEmpty())
        hosted = filtered(inputs.membershipFilter, inputs.hostedPresetModels.value_or(QList<PresetModel>()));

    QList<ProviderModelGroup> groups;
    if (!hosted.isEmpty())
        groups.append({hostedKey, hostedDisplayName, modelOptions(hosted, hostedKey)});

    QList<ModelOption> custom;
    bool activeKeyListed = false;
    for (const ConfiguredProviderModelSource &source : inputs.sources) {
        if (source.providerKey == hostedKey)
            continue;
        const bool isActive = source.providerKey == inputs.activeKey;
        activeKeyListed = activeKeyListed || isActive;
        // For the active provider the form's unsaved models replace the stored ones; an empty form
        // leaves the stored list in use.
        const bool useForm = isActive && !inputs.editedConfiguredModels.isEmpty();
        custom += modelOptions(useForm ? inputs.editedConfiguredModels : source.models, source.providerKey);
    }
    // A provider being edited but not yet written.
    if (inputs.activeKey != hostedKey && !activeKeyListed && !inputs.editedConfiguredModels.isEmpty())
        custom += modelOptions(inputs.editedConfiguredModels, inputs.activeKey);
    // All custom providers share one group. Their ids differ by prefix, so the same model under
    // two providers stays listed twice.
    custom = dedupeModelOptions(custom);
    if (!custom.isEmpty())
        groups.append({customKey, customDisplayName, custom});
    return groups;
}

QList<ModelOption> ModelChoices::localModelOptionsForActiveProvider(const QString &activeKey,
                                                                    const QList<PresetModel> &editedConfiguredModels,
                                                                    const std::optional<QList<PresetModel>> &hostedPresetModels)
{
    QList<PresetModel> models = editedConfiguredModels;
    // Only the hosted provider falls back to presets; any other with an empty form gives no
    // options.
    if (activeKey == hostedKey && models.isEmpty())
        models = hostedPresetModels.value_or(QList<PresetModel>());
    return modelOptions(models, activeKey);
}

QList<ModelOption> ModelChoices::modelsForActiveProvider(const QList<ModelOption> &options, const QString &activeKey)
{
    QList<ModelOption> matching;
    for (const ModelOption &option : options) {
        // The separator is part of the test so that the key "open" does not also match "opener/m".
        if (option.id == activeKey || option.id.startsWith(activeKey + separator))
            matching.append(option);
    }
    return matching;
}

// Keeps the groups and their order. An overlay option is used only if its provider already occurs
// in some group; the others are dropped.
QList<ProviderModelGroup> ModelChoices::mergeModelGroups(const QList<ProviderModelGroup> &base,
                                                         const QList<ModelOption> &overlay)
{
    // Sorted by provider once, so that each group can fetch just the options of its own providers.
    QHash<QString, QList<ModelOption>> overlayByProvider;
    for (const ModelOption &option : overlay)
        overlayByProvider[providerPrefix(option.id)].append(option);

    QList<ProviderModelGroup> merged;
    for (const ProviderModelGroup &group : base) {
        // A list, not a single key, because the custom group can mix providers; it keeps the order
        // of first appearance.
        QStringList providers;
        for (const ModelOption &option : group.models) {
            const QString provider = providerPrefix(option.id);
            if (!provider.isEmpty() && !providers.contains(provider))
                providers.append(provider);
        }
        QList<ModelOption> runtime;
        for (const QString &provider : providers)
            runtime += overlayByProvider.value(provider);
        // The hosted group is refreshed but never extended, so the core's list can't add models to
        // it that the base left out.
        merged.append({group.providerKey, group.displayName,
                       mergeModelOptions(group.models, runtime, group.providerKey != hostedKey)});
    }
    return merged;
}

// Base options keep their order and take the overlay's name and tags where these are not empty.
// With base "p/a" and overlay "p/a", "p/b" the result is "p/a" updated, followed by "p/b" only if
// appendUnknown is set.
QList<ModelOption> ModelChoices::mergeModelOptions(const QList<ModelOption> &base, const QList<ModelOption> &overlay,
                                                   bool appendUnknown)
{
    if (overlay.isEmpty())
        return dedupeModelOptions(base);
    // A repeated id in the core's list: the first one counts.
    QHash<QString, ModelOption> overlayById;
    for (const ModelOption &option : overlay) {
        if (!overlayById.contains(option.id))
            overlayById.insert(option.id, option);
    }
    QList<ModelOption> merged;
    QSet<QString> baseIds;
    for (const ModelOption &option : base) {
        baseIds.insert(option.id);
        ModelOption result = option;
        if (const auto found = overlayById.constFind(option.id); found != overlayById.cend()) {
            if (!found->name.isEmpty())
                result.name = found->name;
            if (!found->tags.isEmpty())
                result.tags = found->tags;
        }
        merged.append(result);
    }
    if (appendUnknown) {
        // Walks the list, not the hash, whose order is unspecified.
        for (const ModelOption &option : overlay) {
            if (!baseIds.contains(option.id))
                merged.append(option);
        }
    }
    return dedupeModelOptions(merged);
}

QList<ModelOption> ModelChoices::modelOptions(const QList<PresetModel> &models, const QString &providerKey)
{
    QList<ModelOption> options;
    for (const PresetModel &model : models) {
        // The prefix is not doubled: with the key "p", both "m" and "p/m" give "p/m", while "q/m"
        // gives "p/q/m".
        const QString id = model.id.startsWith(providerKey + separator) ? model.id : providerKey + separator + model.id;
        options.append({id, model.name.isEmpty() ? model.id : model.name, {}, id});
    }
    return options;
}

// Compares runtimeId, whereas mergeModelOptions matches by id.
QList<ModelOption> ModelChoices::dedupeModelOptions(const QList<ModelOption> &options)
{
    QSet<QString> seen;
    QList<ModelOption> kept;
    for (const ModelOption &option : options) {
        if (!seen.contains(option.runtimeId)) {
            seen.insert(option.runtimeId);
            kept.append(option);
        }
    }
    return kept;
}

QList<ModelOption> ModelChoices::flattenModelGroups(const QList<ProviderModelGroup> &groups)
{
    QList<ModelOption> options;
    for (const ProviderModelGroup &group : groups)
        options += group.models;
    return dedupeModelOptions(options);
}

// No value means that there is nothing to change: either a model is already chosen or no candidate
// exists.
std::optional<QString> ModelChoices::composerDefaultChoice(const QString &activeComposerModel,
                                                           const QString &coreDefaultModel,
                                                           const QList<ProviderModelGroup> &groups,
                                                           const QList<ModelOption> &settingsOptions)
{
    if (!activeComposerModel.trimmed().isEmpty())
        return std::nullopt;
    const QString coreDefault = coreDefaultModel.trimmed();
    // The core's default is taken as it is, without checking that a group lists it; "-" is its
    // mark for none.
    if (!coreDefault.isEmpty() && coreDefault != ModelOverview::noDefaultModel)
        return coreDefault;
    // The first option of the first non-empty group, so a hosted model goes before a custom one
    // when the groups are in that order.
    const QList<ModelOption> flattened = flattenModelGroups(groups);
    if (!flattened.isEmpty())
        return flattened.first().runtimeId;
    if (!settingsOptions.isEmpty())
        return settingsOptions.first().runtimeId;
    return std::nullopt;
}
