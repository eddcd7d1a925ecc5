// The rules for reading and editing the core's configuration file.
#include "AppSettingsManager.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"
#include "Shared/Models/ConfigEntryMerge.h"

#include <QFileInfo>
#include <QJsonValue>

namespace {
// Reads orvane.json into JSON objects, converts its provider and model entries to and from the
// app's types, and works out the agents' default models. Reading is lenient: fields of the wrong
// type fall back to defaults, and unusable entries are skipped. Writing is strict: a file that
// can't be understood gives an error instead of being replaced. Default-model changes enter
// through applyDefaultModel, which updates the defaults first and then moves agents whose provider
// is gone or no longer active. Most functions take and return values, so an edit reaches the disk
// only when a caller saves the result.
const QString displayNameKey = QStringLiteral("displayName");
constexpr qint64 defaultContextWindow = 128000;
constexpr qint64 defaultMaxTokens = 8192;

double priceValue(const QJsonObject &cost, const QString &key)
{
    const QJsonValue value = cost.value(key);
    return value.isDouble() ? value.toDouble() : 0;
}

// All or nothing: ["text", 5] gives none, so the caller's fallback applies to the whole list. An
// empty array is a valid result and does not trigger the fallback.
std::optional<QStringList> arrayOfStrings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

// Only a missing or non-text value takes the fallback; an empty text in the file is kept.
QString stringOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// The ids must not be empty, because first() is read unchecked. At most one fallback is written:
// the first id that still differs from the primary once qualified. For provider "acme" and ids
// "a", "acme/a", "b", "c", the primary is "acme/a" and the fallbacks are ["acme/b"].
QJsonObject modelReference(const QString &providerKey, const QStringList &modelIds)
{
    const QString primary = AppSettingsManager::qualifiedModelId(providerKey, modelIds.first());
    QJsonObject reference{{QStringLiteral("primary"), primary}};
    for (const QString &id : modelIds) {
        const QString qualified = AppSettingsManager::qualifiedModelId(providerKey, id);
        if (qualified != primary) {
            reference.insert(QStringLiteral("fallbacks"), QJsonArray{qualified});
            break;
        }
    }
    return reference;
}
}

QString AppSettingsManager::defaultConfigPath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
}

std::optional<QJsonObject> AppSettingsManager::readConfigDict(const QString &path)
{
    const AtomicJsonFile::ReadResult result = AtomicJsonFile::read(path);
    if (!result.ok() || !result.document.isObject())
        return std::nullopt;
    return result.object();
}

std::expected<std::optional<QJsonObject>, ConfigFileError> AppSettingsManager::readConfigForWrite(const QString &path)
{
    const AtomicJsonFile::ReadResult result = AtomicJsonFile::read(path);
    switch (result.status) {
    case AtomicJsonFile::ReadStatus::Missing:
        // A missing file is a success holding no object, so a writer can start from an empty
        // configuration, whereas an error must stop it.
        return std::optional<QJsonObject>{};
    case AtomicJsonFile::ReadStatus::Corrupt:
        return std::unexpected(ConfigFileError{ConfigFileError::Kind::Unreadable, path, result.error});
    case AtomicJsonFile::ReadStatus::Ok:
        break;
    }
    // Valid JSON such as [] ends up here; it is reported like a corrupt file, so a writer stops
    // instead of overwriting it.
    if (!result.document.isObject())
        return std::unexpected(ConfigFileError{ConfigFileError::Kind::Unreadable, path, QStringLiteral("not a JSON object")});
    return std::optional<QJsonObject>{result.object()};
}

std::expected<void, ConfigFileError> AppSettingsManager::writeConfigFile(const QString &path, const QJsonObject &dict)
{
    // Checked first so that a missing folder gets its own error kind instead of showing up as a
    // general write failure.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return std::unexpected(ConfigFileError{ConfigFileError::Kind::FolderMissing, path, {}});
    if (auto written = AtomicJsonFile::write(path, dict, AtomicJsonFile::Mode::OwnerOnly); !written)
        return std::unexpected(ConfigFileError{ConfigFileError::Kind::WriteFailed, path, written.error()});
    return {};
}

// Strips `displayName` from the provider entries and leaves the rest alone. `changed` tells the
// caller whether a save is worthwhile; a configuration without that key, or without a providers
// object, comes back unmodified.
AppSettingsManager::Sanitized AppSettingsManager::sanitizedProviderMetadata(QJsonObject dict)
{
    const QJsonValue modelsValue = dict.value(QStringLiteral("models"));
    if (!modelsValue.isObject())
        return {dict, false};
    QJsonObject models = modelsValue.toObject();
    const QJsonValue providersValue = models.value(QStringLiteral("providers"));
    if (!providersValue.isObject())
        return {dict, false};
    QJsonObject providers = providersValue.toObject();
    bool changed = false;
    for (auto it = providers.begin(); it != providers.end(); ++it) {
        if (!it->isObject())
            continue;
        QJsonObject entry = it->toObject();
        if (!entry.contains(displayNameKey))
            continue;
        entry.remove(displayNameKey);
        *it = entry;
        changed = true;
    }
    if (!changed)
        return {dict, false};
    // The nested objects are copies, so the edited providers must be put back level by level or
    // the change would be lost.
    models.insert(QStringLiteral("providers"), providers);
    dict.insert(QStringLiteral("models"), models);
    return {dict, true};
}

// Writes only when the block is present, and returns the cleaned object even if that write fails.
// The state must already have been taken over by readAppStateDict, because the block is dropped
// here without a copy.
QJsonObject AppSettingsManager::removeLegacyAppState(const QString &path, QJsonObject dict)
{
    if (!dict.contains(legacyAppStateKey))
        return dict;
    dict.remove(legacyAppStateKey);
    (void)writeConfigFile(path, dict);
    return dict;
}

std::optional<QString> AppSettingsManager::activeProviderKey(const QJsonObject &dict)
{
    const QJsonValue primary = dict.value(QStringLiteral("agents"))
                                   .toObject()
                                   .value(QStringLiteral("defaults"))
                                   .toObject()
                                   .value(QStringLiteral("model"))
                                   .toObject()
                                   .value(QStringLiteral("primary"));
    if (!primary.isString())
        return std::nullopt;
    const QString text = primary.toString();
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Requires at least one character before the first slash: "acme/x/y" gives "acme", while "/x"
    // and "x" give none.
    if (slash <= 0)
        return std::nullopt;
    return text.left(slash);
}

// Only a text id is required. Each other field has a default, so a sparse entry such as {"id":
// "m"} becomes a model named "m" with text input, the default limits and zero prices.
std::optional<PresetModel> AppSettingsManager::parseModelDict(const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QStringLiteral("id"));
    if (!id.isString())
        return std::nullopt;
    PresetModel model;
    model.id = id.toString();
    model.name = stringOr(entry, QStringLiteral("name"), model.id);
    const QJsonValue reasoning = entry.value(QStringLiteral("reasoning"));
    model.reasoning = reasoning.isBool() && reasoning.toBool();
    // A list with a non-text element is replaced by the default as a whole, but an empty array
    // stays empty.
    model.input = arrayOfStrings(entry.value(QStringLiteral("input"))).value_or(QStringList{QStringLiteral("text")});
    model.contextWindow = JsonFieldReaders::integerValue(entry.value(QStringLiteral("contextWindow"))).value_or(defaultContextWindow);
    model.maxTokens = JsonFieldReaders::integerValue(entry.value(QStringLiteral("maxTokens"))).value_or(defaultMaxTokens);
    const QJsonObject cost = entry.value(QStringLiteral("cost")).toObject();
    model.cost = {priceValue(cost, QStringLiteral("input")), priceValue(cost, QStringLiteral("output")),
                  priceValue(cost, QStringLiteral("cacheRead")), priceValue(cost, QStringLiteral("cacheWrite"))};
    return model;
}

// Writes every field, including defaults filled in by parseModelDict: a model read without
// `contextWindow` is written with 128000.
QJsonObject AppSettingsManager::modelDictionary(const PresetModel &model)
{
    return {
        {QStringLiteral("id"), model.id},
        {QStringLiteral("name"), model.name},
        {QStringLiteral("reasoning"), model.reasoning},
        {QStringLiteral("input"), QJsonArray::fromStringList(model.input)},
        {QStringLiteral("contextWindow"), model.contextWindow},
        {QStringLiteral("maxTokens"), model.maxTokens},
        {QStringLiteral("cost"),
         QJsonObject{{QStringLiteral("input"), model.cost.input},
                     {QStringLiteral("output"), model.cost.output},
                     {QStringLiteral("cacheRead"), model.cost.cacheRead},
                     {QStringLiteral("cacheWrite"), model.cost.cacheWrite}}},
    };
}

// A value that objectList does not accept gives an empty list, and entries without a text id are
// left out, so the result can be shorter than the array in the file.
QList<PresetModel> AppSettingsManager::parseModels(const QJsonValue &models)
{
    QList<PresetModel> parsed;
    for (const QJsonObject &entry : JsonFieldReaders::objectList(models).value_or(QList<QJsonObject>{})) {
        if (auto model = parseModelDict(entry))
            parsed.append(*model);
    }
    return parsed;
}

// The hosted entry is refused even when it is present, which keeps it out of the custom providers.
// Missing texts become empty, except `api`, which falls back to the default API.
std::optional<ConfiguredCustomProvider> AppSettingsManager::customProvider(const QString &key, const QJsonObject &providers)
{
    const QJsonValue value = providers.value(key);
    if (key == hostedProviderKey || !value.isObject())
        return std::nullopt;
    const QJsonObject entry = value.toObject();
    return ConfiguredCustomProvider{
        key,
        stringOr(entry, QStringLiteral("baseUrl"), {}),
        stringOr(entry, QStringLiteral("apiKey"), {}),
        stringOr(entry, QStringLiteral("api"), defaultProviderApi),
        parseModels(entry.value(QStringLiteral("models"))),
    };
}

// The provider's key is not part of the entry, since it is the name under which the entry is
// stored in `models.providers`.
QJsonObject AppSettingsManager::runtimeCustomProviderDictionary(const ConfiguredCustomProvider &provider)
{
    QJsonArray models;
    for (const PresetModel &model : provider.models)
        models.append(modelDictionary(model));
    return {
        {QStringLiteral("baseUrl"), provider.baseUrl},
        {QStringLiteral("apiKey"), provider.apiKey},
        {QStringLiteral("api"), provider.api},
        {QStringLiteral("models"), models},
    };
}

// Ids keep the order of the file, which matters because modelReference makes the first one the
// primary. An entry that is not an object gives an empty list.
QStringList AppSettingsManager::providerModelIds(const QJsonValue &entry)
{
    QStringList ids;
    const auto models = JsonFieldReaders::objectList(entry.toObject().value(QStringLiteral("models")));
    for (const QJsonObject &model : models.value_or(QList<QJsonObject>{})) {
        if (model.value(QStringLiteral("id")).isString())
            ids.append(model.value(QStringLiteral("id")).toString());
    }
    return ids;
}

// A missing or mixed `input` list counts as no image support, in line with the text-only default
// of parseModelDict.
QStringList AppSettingsManager::providerImageModelIds(const QJsonValue &entry)
{
    QStringList ids;
    const auto models = JsonFieldReaders::objectList(entry.toObject().value(QStringLiteral("models")));
    for (const QJsonObject &model : models.value_or(QList<QJsonObject>{})) {
        const QStringList input = arrayOfStrings(model.value(QStringLiteral("input"))).value_or(QStringList{});
        if (model.value(QStringLiteral("id")).isString() && input.contains(QStringLiteral("image")))
            ids.append(model.value(QStringLiteral("id")).toString());
    }
    return ids;
}

// For provider "acme", "m" becomes "acme/m" and "acme/m" stays. "other/m" becomes "acme/other/m",
// because a slash alone does not mark an id as qualified; this lets providers offer ids that
// contain slashes themselves.
QString AppSettingsManager::qualifiedModelId(const QString &providerKey, const QString &modelId)
{
    const QString prefix = providerKey + QLatin1Char('/');
    return modelId.startsWith(prefix) ? modelId : prefix + modelId;
}

// Each id maps to an empty object, as only the key matters for the allowlist. Ids that are equal
// once qualified, such as "m" and "acme/m" for "acme", collapse into one entry.
QJsonObject AppSettingsManager::runtimeModelEntries(const QString &providerKey, const QStringList &modelIds)
{
    QJsonObject entries;
    for (const QString &id : modelIds)
        entries.insert(qualifiedModelId(providerKey, id), QJsonObject{});
    return entries;
}

// Goes through the providers being written, so the active provider's entries are included only if
// its key is among them. For that provider the given entries are used instead of the ids found in
// its own entry.
QJsonObject AppSettingsManager::mergedRuntimeModelEntries(const QJsonObject &providers, const QString &activeProviderKey,
                                                          const QJsonObject &activeProviderRuntimeModelEntries)
{
    QJsonObject merged;
    for (const QString &key : providers.keys()) {
        const QJsonObject entries = key == activeProviderKey
                                        ? activeProviderRuntimeModelEntries
                                        : runtimeModelEntries(key, providerModelIds(providers.value(key)));
        for (auto it = entries.begin(); it != entries.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    return merged;
}

// Both writers set the same three keys but differ when there is nothing to set: a settings save
// removes `model` and `models`, while the hosted write leaves the existing `model` alone and still
// merges `models`.
QJsonObject AppSettingsManager::updatedAgentDefaults(QJsonObject defaults, const DefaultModelInputs &inputs,
                                                     DefaultModelWriter writer)
{
    const bool settingsSave = writer == DefaultModelWriter::SettingsSave;
    if (!inputs.modelIds.isEmpty())
        defaults.insert(QStringLiteral("model"),
                        ConfigEntryMerge::modelReference(defaults.value(QStringLiteral("model")),
                                                         modelReference(inputs.providerKey, inputs.modelIds)));
    else if (settingsSave)
        defaults.remove(QStringLiteral("model"));

    // The allowlist covers the models of all written providers, not just the active one, so agents
    // that use another provider keep their models listed.
    const QJsonObject allowlist = mergedRuntimeModelEntries(inputs.providers, inputs.providerKey,
                                                            runtimeModelEntries(inputs.providerKey, inputs.modelIds));
    if (allowlist.isEmpty() && settingsSave)
        defaults.remove(QStringLiteral("models"));
    else
        defaults.insert(QStringLiteral("models"), ConfigEntryMerge::keyedMap(defaults.value(QStringLiteral("models")), allowlist));

    // Here both writers act alike: if the active provider has no image model, `imageModel` is
    // removed, so it can't go on pointing at the previous provider.
    if (!inputs.imageModelIds.isEmpty())
        defaults.insert(QStringLiteral("imageModel"),
                        ConfigEntryMerge::modelReference(defaults.value(QStringLiteral("imageModel")),
                                                         modelReference(inputs.providerKey, inputs.imageModelIds)));
    else
        defaults.remove(QStringLiteral("imageModel"));
    return defaults;
}

// Moves an agent to the new primary if its provider is not among those written, or if it used the
// provider that was active until now. With "acme" replaced by "quorvex" and "beta" still
// configured, "acme/x" and "gone/z" are moved, while "beta/y" and a plain "x" stay.
QJsonArray AppSettingsManager::retargetedAgents(QJsonArray list, const std::optional<QString> &newPrimary,
                                                const std::optional<QString> &previousActiveKey, const QString &providerKey,
                                                const QSet<QString> &writtenProviderKeys)
{
    if (!newPrimary || newPrimary->isEmpty())
        return list;
    // While the same provider stays active, agents pinned to one of its models keep their choice,
    // even if the primary model changes.
    const bool activeChanged = previousActiveKey && *previousActiveKey != providerKey;
    for (auto it = list.begin(); it != list.end(); ++it) {
        QJsonObject agent = it->toObject();
        const QJsonValue model = agent.value(QStringLiteral("model"));
        // Agents without a text model, or with one that names no provider, are skipped, as there
        // is no provider to compare.
        if (!model.isString() || !model.toString().contains(QLatin1Char('/')))
            continue;
        const QString agentProvider = model.toString().section(QLatin1Char('/'), 0, 0);
        const bool orphaned = !writtenProviderKeys.contains(agentProvider);
        const bool leftBehind = activeChanged && agentProvider == *previousActiveKey;
        if (!orphaned && !leftBehind)
            continue;
        // Only the `model` key of the agent changes; `agent` is a copy, so it has to be assigned
        // back to the list.
        agent.insert(QStringLiteral("model"), *newPrimary);
        *it = agent;
    }
    return list;
}

// Puts a new object in place of an `agents` or `agents.defaults` of another type, which is why the
// hosted write checks those types before it gets here.
void AppSettingsManager::applyDefaultModel(QJsonObject &dict, const DefaultModelInputs &inputs,
                                           const std::optional<QString> &previousActiveKey, DefaultModelWriter writer)
{
    QJsonObject agents = dict.value(QStringLiteral("agents")).toObject();
    agents.insert(QStringLiteral("defaults"),
                  updatedAgentDefaults(agents.value(QStringLiteral("defaults")).toObject(), inputs, writer));

    const QJsonValue list = agents.value(QStringLiteral("list"));
    // A list that objectList does not accept stays as the file had it.
    if (JsonFieldReaders::objectList(list)) {
        std::optional<QString> newPrimary;
        // Qualified the same way as the primary in modelReference, so moved agents and the
        // defaults name the same model. Without ids it stays none, and retargetedAgents then
        // returns the list unchanged.
        if (!inputs.modelIds.isEmpty())
            newPrimary = qualifiedModelId(inputs.providerKey, inputs.modelIds.first());
        // Uses the providers about to be written, not those on disk, so agents of a provider
        // dropped by this write count as orphaned.
        const QStringList keys = inputs.providers.keys();
        agents.insert(QStringLiteral("list"), retargetedAgents(list.toArray(), newPrimary, previousActiveKey,
                                                               inputs.providerKey, QSet<QString>(keys.begin(), keys.end())));
    }
    dict.insert(QStringLiteral("agents"), agents);
}
