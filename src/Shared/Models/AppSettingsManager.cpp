/*
 * Loads the gateway and provider settings from the configuration and the app state into one
 * AppSettings value, and writes that value back. Loading cleans the configuration, works out which
 * service source and custom provider are in use, and remembers the provider keys it showed. Saving
 * reads the configuration again and edits that, so entries the settings do not cover can survive;
 * it merges in the providers, removes deleted ones, applies the default model, writes, and then
 * updates the app state. What a save may delete depends on the keys remembered by the last load or
 * save.
 */
#include "AppSettingsManager.h"

#include "Shared/Models/ConfigEntryMerge.h"
#include "Shared/Models/ConfigObjectPaths.h"

#include <QCollator>
#include <QDesktopServices>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>

namespace {
const QString customSource = QStringLiteral("custom");

// What a settings save edits in place.
const QList<QStringList> settingsSaveObjects{
    {QStringLiteral("gateway"), QStringLiteral("auth")},
    {QStringLiteral("models"), QStringLiteral("providers")},
    {QStringLiteral("agents"), QStringLiteral("defaults")},
};

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A missing key and a value of another type both give nullopt, which callers can tell from an
// empty string.
std::optional<QString> stringValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A stored choice counts only while a provider backs it; after that the active key decides, then
// what exists. With "custom" stored but no custom keys, and the hosted key active, the result is
// the hosted source. With nothing stored, no active key and both kinds present, it is "custom".
QString activeSource(const std::optional<QString> &stored, bool hasHosted, const QStringList &customKeys,
                     const std::optional<QString> &activeKey)
{
    const QString hosted = AppSettingsManager::hostedProviderKey;
    if (stored == customSource && !customKeys.isEmpty())
        return customSource;
    if (stored == hosted && hasHosted)
        return hosted;
    if (activeKey)
        return *activeKey == hosted ? hosted : customSource;
    if (hasHosted && customKeys.isEmpty())
        return hosted;
    return customSource;
}

// Tries the stored key, then the active one, then the first custom key. The first two must name a
// custom provider whose entry is an object; the last is not checked here, so the caller tests the
// entry again.
std::optional<QString> selectedCustomKey(const std::optional<QString> &stored, const std::optional<QString> &activeKey,
                                         const QJsonObject &providers, const QStringList &customKeys)
{
    const auto usable = [&](const std::optional<QString> &key) {
        return key && *key != AppSettingsManager::hostedProviderKey && providers.value(*key).isObject();
    };
    if (usable(stored))
        return stored;
    if (usable(activeKey))
        return activeKey;
    if (!customKeys.isEmpty())
        return customKeys.first();
    return std::nullopt;
}

// A token with auth mode "token" must never be empty: keep the one already
// there, or make one.
QString gatewayTokenToWrite(const QString &edited, const QJsonObject &auth, const QString &authMode)
{
    // An edited token passes through, and so does an empty one under any other auth mode.
    if (!edited.isEmpty() || authMode != QStringLiteral("token"))
        return edited;
    const QJsonValue existing = auth.value(QStringLiteral("token"));
    if (existing.isString() && !existing.toString().isEmpty())
        return existing.toString();
    // 24 bytes are filled as six 32-bit words from the system's random source and become 48 hex
    // characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / sizeof(quint32));
    return QString::fromLatin1(bytes.toHex());
}

// Works on a copy of the stored object, so its other keys stay. Only the port and the token come
// from the settings; each mode keeps the string it has, or gets a default.
QJsonObject savedGateway(QJsonObject gateway, const AppSettings &settings)
{
    gateway.insert(QStringLiteral("port"), settings.gatewayPort);
    gateway.insert(QStringLiteral("mode"), stringValue(gateway, QStringLiteral("mode")).value_or(QStringLiteral("local")));
    QJsonObject auth = gateway.value(QStringLiteral("auth")).toObject();
    const QString authMode = stringValue(auth, QStringLiteral("mode")).value_or(QStringLiteral("token"));
    auth.insert(QStringLiteral("mode"), authMode);
    auth.insert(QStringLiteral("token"), gatewayTokenToWrite(settings.gatewayAuthToken, auth, authMode));
    gateway.insert(QStringLiteral("auth"), auth);
    return gateway;
}
}

AppSettingsManager::AppSettingsManager(QObject *parent)
    : QObject(parent)
    , m_configPath(defaultConfigPath())
{
    loadFromFile();
}

void AppSettingsManager::setSettings(const AppSettings &settings)
{
    // Equal settings send no signal, so loading an unchanged file does not disturb listeners.
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

void AppSettingsManager::setLastSaveError(const QString &error)
{
    if (m_lastSaveError == error)
        return;
    m_lastSaveError = error;
    emit lastSaveErrorChanged();
}

void AppSettingsManager::loadFromFile()
{
    const std::optional<QJsonObject> read = readConfigDict(m_configPath);
    // With no configuration to read, the settings and the remembered keys stay as they were.
    if (!read)
        return;
    // Takes the configuration as it was read, because the next line goes on with what
    // removeLegacyAppState returns.
    const std::optional<QJsonObject> appState = readAppStateDict(read);
    const Sanitized sanitized = sanitizedProviderMetadata(removeLegacyAppState(m_configPath, *read));
    // A failed write is ignored: loading goes on with the cleaned copy in memory.
    if (sanitized.changed)
        (void)writeConfigFile(m_configPath, sanitized.dict);
    const AppSettings loaded = settingsFrom(sanitized.dict, appState);
    // removeDeletedProviders deletes only keys in this set, so it must hold just the providers
    // that the settings list. An entry that customProvider() turned down is not in it.
    m_shownProviderKeys.clear();
    for (const ConfiguredCustomProvider &provider : loaded.customProviders)
        m_shownProviderKeys.insert(provider.key);
    setSettings(loaded);
}

// Starts from the defaults of AppSettings, so whatever the configuration lacks keeps its default.
// The selected custom provider is read before the hosted one, whose values replace it when the
// hosted source is active.
AppSettings AppSettingsManager::settingsFrom(const QJsonObject &config, const std::optional<QJsonObject> &appState)
{
    AppSettings loaded;
    const QJsonObject gateway = config.value(QStringLiteral("gateway")).toObject();
    const QJsonValue port = gateway.value(QStringLiteral("port"));
    // toInt() gives 0 for a number that is not whole or does not fit an int, so 8080.5 compares
    // unequal and the default port stays.
    if (port.isDouble() && port.toDouble() == static_cast<double>(port.toInt()))
        loaded.gatewayPort = port.toInt();
    loaded.gatewayAuthToken =
        stringValue(gateway.value(QStringLiteral("auth")).toObject(), QStringLiteral("token")).value_or(QString());

    const QJsonValue providersValue = config.value(QStringLiteral("models")).toObject().value(QStringLiteral("providers"));
    if (!providersValue.isObject())
        return loaded;
    const QJsonObject providers = providersValue.toObject();
    const std::optional<QString> activeKey = activeProviderKey(config);
    const bool hasHosted = providers.contains(hostedProviderKey);
    QStringList customKeys = providers.keys();
    // Holds the key of every other entry, even one that customProvider() turns down, and the
    // choice of source below counts those too.
    customKeys.removeAll(hostedProviderKey);
    const QJsonObject state = appState.value_or(QJsonObject{});

    for (const QString &key : customKeys) {
        if (auto provider = customProvider(key, providers))
            loaded.customProviders.append(*provider);
    }
    loaded.activeServiceSource = activeSource(stringValue(state, QStringLiteral("activeServiceSource")), hasHosted,
                                              customKeys, activeKey);

    if (const auto selected = selectedCustomKey(stringValue(state, QStringLiteral("selectedCustomProviderKey")), activeKey,
                                                providers, customKeys);
        selected && providers.value(*selected).isObject()) {
        const QJsonObject entry = providers.value(*selected).toObject();
        loaded.selectedProviderKey = *selected;
        loaded.modelBaseUrl = stringValue(entry, QStringLiteral("baseUrl")).value_or(QString());
        loaded.modelApiKey = stringValue(entry, QStringLiteral("apiKey")).value_or(QString());
        loaded.providerApi = stringValue(entry, QStringLiteral("api")).value_or(loaded.providerApi);
        loaded.configuredModels = parseModels(entry.value(QStringLiteral("models")));
    }

    // Runs last so that the hosted values win. selectedProviderKey still names the custom
    // provider, which keeps that selection while the hosted source is in use.
    if (loaded.activeServiceSource == hostedProviderKey && providers.value(hostedProviderKey).isObject()) {
        const QJsonObject hosted = providers.value(hostedProviderKey).toObject();
        loaded.modelBaseUrl = stringValue(hosted, QStringLiteral("baseUrl")).value_or(loaded.modelBaseUrl);
        loaded.modelApiKey = stringValue(hosted, QStringLiteral("apiKey")).value_or(loaded.modelApiKey);
        loaded.providerApi = stringValue(hosted, QStringLiteral("api")).value_or(loaded.providerApi);
        if (hosted.value(QStringLiteral("models")).isArray()) {
            const QJsonArray models = hosted.value(QStringLiteral("models")).toArray();
            // One element that is not an object rules out the whole list. An empty array passes
            // the test and is parsed.
            const bool allObjects = std::all_of(models.begin(), models.end(), [](const QJsonValue &v) { return v.isObject(); });
            if (allObjects)
                loaded.configuredModels = parseModels(models);
        }
    }
    return loaded;
}

// Reads the file rather than the settings in memory, so it covers the hosted provider as well as
// the custom ones. Providers without models are left out.
QList<ConfiguredProviderModelSource> AppSettingsManager::loadConfiguredProviderModelSources() const
{
    const std::optional<QJsonObject> read = readConfigDict(m_configPath);
    if (!read)
        return {};
    const Sanitized sanitized = sanitizedProviderMetadata(*read);
    // Although the method is const, it may write the cleaned configuration to disk. The list below
    // is built from the copy in memory, whether or not that write succeeds.
    if (sanitized.changed)
        (void)writeConfigFile(m_configPath, sanitized.dict);

    const QJsonObject providers =
        sanitized.dict.value(QStringLiteral("models")).toObject().value(QStringLiteral("providers")).toObject();
    QList<ConfiguredProviderModelSource> sources;
    for (const QString &key : providers.keys()) {
        const QList<PresetModel> models = parseModels(providers.value(key).toObject().value(QStringLiteral("models")));
        if (!models.isEmpty())
            sources.append({key, models});
    }
    return sources;
}

bool AppSettingsManager::saveToFile()
{
    const auto saved = save();
    // A successful save clears the error of an earlier one.
    setLastSaveError(saved ? QString() : saved.error().localizedDescription());
    return saved.has_value();
}

// Every error returns before the remembered keys and the app state change, so after a failed save
// both still match the last load or save that succeeded.
std::expected<void, ConfigFileError> AppSettingsManager::save()
{
    // An empty optional starts from an empty object, while an error ends the save before anything
    // is overwritten.
    auto existing = readConfigForWrite(m_configPath);
    if (!existing)
        return std::unexpected(existing.error());
    QJsonObject config = sanitizedProviderMetadata(existing->value_or(QJsonObject{})).dict;
    // The toObject() calls below turn a value of another type into an empty object, which would
    // then replace it in the file. An error from this check ends the save before that.
    if (auto typed = ConfigObjectPaths::requireObjects(m_configPath, config, settingsSaveObjects); !typed)
        return typed;
    config.remove(legacyAppStateKey);
    const AppSettings &s = m_settings;

    config.insert(QStringLiteral("gateway"), savedGateway(config.value(QStringLiteral("gateway")).toObject(), s));

    const QString providerKey = s.selectedProviderKey.isEmpty() ? customSource : s.selectedProviderKey;
    // Must be read before applyDefaultModel, which gets the configuration to edit and needs to
    // know the key that was active until now.
    const std::optional<QString> previousActiveKey = activeProviderKey(config);

    QJsonObject modelsObject = config.value(QStringLiteral("models")).toObject();
    modelsObject.insert(QStringLiteral("mode"), QStringLiteral("merge"));
    QJsonObject providers = modelsObject.value(QStringLiteral("providers")).toObject();

    const bool usingHosted = s.activeServiceSource == hostedProviderKey;
    std::optional<ConfiguredCustomProvider> edited;
    // The single fields describe the custom provider only while the custom source is active. Under
    // the hosted source they can hold hosted values, which must not be written over the entry that
    // selectedProviderKey names. A key with no address, API key or models adds nothing.
    if (!usingHosted && !isBlank(s.selectedProviderKey)
        && (!isBlank(s.modelBaseUrl) || !isBlank(s.modelApiKey) || !s.configuredModels.isEmpty()))
        edited = ConfiguredCustomProvider{providerKey, s.modelBaseUrl, s.modelApiKey, s.providerApi, s.configuredModels};

    const QList<ConfiguredCustomProvider> toSave = normalizedCustomProviders(s.customProviders, providerKey, edited);
    QSet<QString> savedKeys;
    for (const ConfiguredCustomProvider &provider : toSave) {
        // Gets the stored entry along with the new values, so the merge can see what the file
        // already holds for this provider.
        providers.insert(provider.key,
                         ConfigEntryMerge::providerEntry(providers.value(provider.key), runtimeCustomProviderDictionary(provider)));
        savedKeys.insert(provider.key);
    }
    removeDeletedProviders(providers, savedKeys);
    modelsObject.insert(QStringLiteral("providers"), providers);
    config.insert(QStringLiteral("models"), modelsObject);

    DefaultModelInputs inputs{providerKey, {}, {}, providers};
    if (!usingHosted) {
        for (const PresetModel &model : s.configuredModels) {
            inputs.modelIds.append(model.id);
            if (model.acceptsImages())
                inputs.imageModelIds.append(model.id);
        }
    } else {
        // Nothing above wrote the hosted entry in this case, as `edited` is empty and
        // normalizedCustomProviders drops that key, so the ids come from the stored entry.
        inputs.providerKey = hostedProviderKey;
        inputs.modelIds = providerModelIds(providers.value(hostedProviderKey));
        inputs.imageModelIds = providerImageModelIds(providers.value(hostedProviderKey));
    }
    applyDefaultModel(config, inputs, previousActiveKey, DefaultModelWriter::SettingsSave);

    if (auto written = writeConfigDict(config); !written)
        return written;
    // The next save compares its deletions with what this one wrote.
    m_shownProviderKeys = savedKeys;

    // Recorded only once the configuration it describes is on disk.
    std::optional<QString> rememberedKey;
    // With no provider selected, providerKey is "custom". If only "alpha" was saved, "alpha" is
    // remembered instead; if nothing was saved, no key is.
    const bool savedSelected =
        std::any_of(toSave.begin(), toSave.end(), [&](const ConfiguredCustomProvider &p) { return p.key == providerKey; });
    if (savedSelected)
        rememberedKey = providerKey;
    else if (!toSave.isEmpty())
        rememberedKey = toSave.first().key;
    updateAppState(s.activeServiceSource, rememberedKey);
    return {};
}

// Only a provider the user was shown and no longer lists is removed; one the
// app never read (added since, or not an object it models) stays.
void AppSettingsManager::removeDeletedProviders(QJsonObject &providers, const QSet<QString> &savedKeys) const
{
    // If "a" and "b" were shown and only "a" was saved, "b" goes, while a "c" added to the file in
    // the meantime stays.
    for (const QString &key : m_shownProviderKeys) {
        if (!savedKeys.contains(key) && key != hostedProviderKey && providers.value(key).isObject())
            providers.remove(key);
    }
}

std::expected<void, ConfigFileError> AppSettingsManager::writeConfigDict(QJsonObject dict) const
{
    // Cleans again because the caller has edited the dictionary since its first cleaning.
    dict = sanitizedProviderMetadata(dict).dict;
    dict.remove(legacyAppStateKey);
    return writeConfigFile(m_configPath, dict);
}

QList<ConfiguredCustomProvider> AppSettingsManager::normalizedCustomProviders(
    QList<ConfiguredCustomProvider> providers, const QString &selectedProviderKey,
    const std::optional<ConfiguredCustomProvider> &selectedProvider)
{
    // Drops the hosted key first, so that a list containing it cannot write the hosted entry as a
    // custom one.
    providers.removeIf([](const ConfiguredCustomProvider &p) { return p.key == hostedProviderKey; });
    if (selectedProvider && !selectedProvider->key.isEmpty()) {
        const auto same = std::find_if(providers.begin(), providers.end(),
                                       [&](const ConfiguredCustomProvider &p) { return p.key == selectedProvider->key; });
        if (same != providers.end())
            *same = *selectedProvider;
        else
            providers.append(*selectedProvider);
    }
    // Runs after the edited provider has joined the list, so a key made of spaces, which passes
    // the isEmpty() test above, is dropped here as well.
    providers.removeIf([](const ConfiguredCustomProvider &p) { return isBlank(p.key); });

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Puts the selected provider first and the rest in alphabetical order without regard to case:
    // with "beta" selected, Alpha, beta, Gamma becomes beta, Alpha, Gamma. Keys that compare equal
    // keep their order. save() relies on the sorting when it remembers the first provider as a
    // fallback.
    std::stable_sort(providers.begin(), providers.end(), [&](const ConfiguredCustomProvider &a, const ConfiguredCustomProvider &b) {
        const bool aSelected = a.key == selectedProviderKey;
        const bool bSelected = b.key == selectedProviderKey;
        if (aSelected != bSelected)
            return aSelected;
        return collator.compare(a.key, b.key) < 0;
    });
    return providers;
}

void AppSettingsManager::openConfigFile() const
{
    // Does nothing while there is no configuration file to open.
    if (QFile::exists(m_configPath))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_configPath));
}
