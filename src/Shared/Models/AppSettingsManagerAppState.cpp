// The app-state file and the hosted-service provider entry.
#include "AppSettingsManager.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"
#include "Shared/Models/ConfigEntryMerge.h"
#include "Shared/Models/ConfigObjectPaths.h"

#include <QFile>

#include <algorithm>

namespace {
// Keeps the small record of which service source is active and which custom provider was last
// selected, and writes the hosted provider into the core's configuration. Reads treat an unusable
// state file as empty, so writes first move such a file aside and copy one whose odd values they
// would replace. The hosted write runs in a fixed order: check the configuration, take over legacy
// state from it, edit it in memory, save it, and only then record the choice. The two files share
// no lock or cache; each operation starts from what is on disk.
const QString sourceKey = QStringLiteral("activeServiceSource");
const QString selectedKey = QStringLiteral("selectedCustomProviderKey");
const QString staleProvidersKey = QStringLiteral("customProviders");
const QStringList writtenKeys{sourceKey, selectedKey};

// What writing the hosted provider edits in place.
const QList<QStringList> hostedWriteObjects{
    {QStringLiteral("models"), QStringLiteral("providers")},
    {QStringLiteral("agents"), QStringLiteral("defaults")},
};

// ~/.orvane holds keys and tokens: a folder we create is owner-only.
void ensureOrvaneDirectory()
{
    (void)PrivateFiles::ensureFolder(HomeDirectory::orvaneDirectory());
}

// JSON that parses but has, for example, an array at the top counts as unusable too, so it reads
// as empty and is moved aside before a write.
bool isUsable(const AtomicJsonFile::ReadResult &result)
{
    return result.ok() && result.document.isObject();
}

// A missing file and an unusable one both give an empty object here; setAsideUnreadableAppState
// tells them apart before a write.
QJsonObject readAppStateFile()
{
    const AtomicJsonFile::ReadResult result = AtomicJsonFile::read(AppSettingsManager::appStatePath());
    return isUsable(result) ? result.object() : QJsonObject{};
}

// A file that reads as empty because it cannot be read is kept aside before
// anything replaces or removes it. False when it could not be moved.
bool setAsideUnreadableAppState()
{
    const QString path = AppSettingsManager::appStatePath();
    const AtomicJsonFile::ReadResult result = AtomicJsonFile::read(path);
    if (result.status == AtomicJsonFile::ReadStatus::Missing || isUsable(result))
        return true;
    const auto moved = AtomicJsonFile::moveAside(path);
    if (!moved)
        PhaseLog("Settings").warning(QStringLiteral("app_state_move_aside_failed"), {{QStringLiteral("error"), moved.error()}});
    return moved.has_value();
}

// A value of a key the app writes that is no text is kept in a copy of the
// file before the write replaces it. False when the copy failed.
bool keepReplacedValues(const QJsonObject &record)
{
    const QString path = AppSettingsManager::appStatePath();
    const AtomicJsonFile::ReadResult result = AtomicJsonFile::read(path);
    // There are no values to compare in a missing or unusable file; the callers have already run
    // setAsideUnreadableAppState.
    if (!isUsable(result))
        return true;
    const QJsonObject current = result.object();
    // Undefined means the key is absent, and text may be replaced without a copy. If the file has
    // the number 5 under a written key, a record without that key or with text there triggers the
    // copy, while a record still carrying 5 does not.
    const bool replacesOther = std::any_of(writtenKeys.begin(), writtenKeys.end(), [&](const QString &key) {
        const QJsonValue value = current.value(key);
        return !value.isUndefined() && !value.isString() && record.value(key) != value;
    });
    if (!replacesOther)
        return true;
    const auto copied = AtomicJsonFile::copyAside(path, QStringLiteral("replaced"));
    if (!copied) {
        PhaseLog("Settings").warning(QStringLiteral("app_state_copy_aside_failed"), {{QStringLiteral("error"), copied.error()}});
        return false;
    }
    PhaseLog("Settings").warning(QStringLiteral("app_state_copy_aside"), {{QStringLiteral("kept_as"), *copied}});
    return true;
}

std::optional<QJsonObject> nonEmpty(const QJsonObject &record)
{
    return record.isEmpty() ? std::nullopt : std::optional<QJsonObject>(record);
}

std::optional<QString> firstCustomProviderKey(const QJsonObject &providers)
{
    // keys() is sorted, so the choice doesn't depend on the order in the file: "quorvex", "beta"
    // and "alpha" give "alpha".
    for (const QString &key : providers.keys()) {
        if (key != AppSettingsManager::hostedProviderKey)
            return key;
    }
    return std::nullopt;
}
}

QString AppSettingsManager::appStatePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("quorvex-app-state.json"));
}

// The state file wins over the legacy block: legacy {a: 1, b: 2} with file {b: 3} gives {a: 1, b:
// 3}. The stale providers key is dropped whichever side it came from.
QJsonObject AppSettingsManager::mergeAppState(const QJsonObject &fileState, const QJsonObject &legacyState)
{
    QJsonObject merged = legacyState;
    for (auto it = fileState.begin(); it != fileState.end(); ++it)
        merged.insert(it.key(), it.value());
    merged.remove(staleProvidersKey);
    return merged;
}

// Reading can also write: a legacy block in the given configuration is merged into the state file
// at once. The caller then has to take the block out of the configuration, or a key later removed
// from the state file would come back from it at the next merge.
std::optional<QJsonObject> AppSettingsManager::readAppStateDict(const std::optional<QJsonObject> &legacyConfig)
{
    QJsonObject record = readAppStateFile();
    if (legacyConfig && legacyConfig->value(legacyAppStateKey).isObject()) {
        const QJsonObject merged = mergeAppState(record, legacyConfig->value(legacyAppStateKey).toObject());
        writeAppStateDict(merged);
        return nonEmpty(merged);
    }
    // The stale key is cleaned up on the first read that meets it; if it was the only content, the
    // file goes too, instead of staying behind as an empty object.
    if (record.contains(staleProvidersKey)) {
        record.remove(staleProvidersKey);
        if (record.isEmpty())
            QFile::remove(appStatePath());
        else
            writeAppStateDict(record);
    }
    return nonEmpty(record);
}

// The unreadable file is moved before values are compared, and a failure of either step cancels
// the write, leaving the old content in place. Callers aren't told, so the state file is best
// effort.
void AppSettingsManager::writeAppStateDict(const QJsonObject &record)
{
    ensureOrvaneDirectory();
    if (setAsideUnreadableAppState() && keepReplacedValues(record))
        (void)AtomicJsonFile::write(appStatePath(), record);
}

// The two arguments treat none differently: without a source the recorded one stays, but without a
// selected key the recorded one is removed. The hosted key is also removed rather than stored, as
// it isn't a custom provider.
void AppSettingsManager::updateAppState(const std::optional<QString> &activeServiceSource,
                                        const std::optional<QString> &selectedCustomProviderKey)
{
    // No configuration is passed, so a legacy block isn't taken over here; a caller holding one
    // must have called readAppStateDict with it before.
    QJsonObject record = readAppStateDict(std::nullopt).value_or(QJsonObject{});
    record.remove(staleProvidersKey);
    if (activeServiceSource)
        record.insert(sourceKey, *activeServiceSource);
    if (selectedCustomProviderKey && *selectedCustomProviderKey != hostedProviderKey)
        record.insert(selectedKey, *selectedCustomProviderKey);
    else
        record.remove(selectedKey);

    // An empty record removes the file instead of writing an empty object, behind the same two
    // guards that writeAppStateDict uses.
    if (!record.isEmpty())
        writeAppStateDict(record);
    else if (QFile::exists(appStatePath()) && setAsideUnreadableAppState() && keepReplacedValues(record))
        QFile::remove(appStatePath());
}

std::expected<void, ConfigFileError> AppSettingsManager::writeQuorvexProvider(const QString &apiKey,
                                                                              const QList<PresetModel> &models,
                                                                              const QString &baseUrl, bool activate)
{
    const QString path = defaultConfigPath();
    // writeConfigFile refuses a missing folder, so the folder has to exist before the save below.
    ensureOrvaneDirectory();
    auto existing = readConfigForWrite(path);
    if (!existing)
        return std::unexpected(existing.error());
    QJsonObject config = sanitizedProviderMetadata(existing->value_or(QJsonObject{})).dict;
    // This check comes before the first change to either file. The edits below use toObject(),
    // which turns a value of another type into an empty object, and inserting the result would
    // then wipe that value.
    if (auto typed = ConfigObjectPaths::requireObjects(path, config, hostedWriteObjects); !typed)
        return typed;

    // The legacy block must reach the state file before it is removed from the configuration on
    // the next line.
    const QJsonObject appState = readAppStateDict(config).value_or(QJsonObject{});
    config.remove(legacyAppStateKey);
    // Read before applyDefaultModel replaces the primary model, since retargeting needs to know
    // which provider the agents are leaving.
    const std::optional<QString> previousActiveKey = activeProviderKey(config);

    QJsonArray modelEntries;
    for (const PresetModel &model : models)
        modelEntries.append(modelDictionary(model));
    const QJsonObject hostedEntry{
        {QStringLiteral("baseUrl"), baseUrl},
        {QStringLiteral("apiKey"), apiKey},
        {QStringLiteral("api"), defaultProviderApi},
        {QStringLiteral("models"), modelEntries},
    };

    QJsonObject modelsObject = config.value(QStringLiteral("models")).toObject();
    modelsObject.insert(QStringLiteral("mode"), QStringLiteral("merge"));
    QJsonObject providers = modelsObject.value(QStringLiteral("providers")).toObject();
    // Merging with the current entry, rather than replacing it, keeps keys that the user or the
    // core added to it.
    providers.insert(hostedProviderKey, ConfigEntryMerge::providerEntry(providers.value(hostedProviderKey), hostedEntry));
    modelsObject.insert(QStringLiteral("providers"), providers);
    config.insert(QStringLiteral("models"), modelsObject);

    // A remembered text wins; otherwise the first custom provider in key order is used. If there
    // is neither, updateAppState removes the selection.
    const QJsonValue rememberedKey = appState.value(selectedKey);
    const std::optional<QString> customKey = rememberedKey.isString() ? std::optional(rememberedKey.toString())
                                                                      : firstCustomProviderKey(providers);

    // Without activation the hosted entry is stored, but the default models, the agents and the
    // recorded source stay as they are.
    if (activate) {
        DefaultModelInputs inputs{hostedProviderKey, providerModelIds(hostedEntry), providerImageModelIds(hostedEntry), providers};
        applyDefaultModel(config, inputs, previousActiveKey, DefaultModelWriter::HostedWrite);
    }

    if (auto written = writeConfigFile(path, config); !written)
        return written;
    // Only a configuration that now has the hosted entry may be recorded as using it.
    updateAppState(activate ? std::optional(hostedProviderKey) : std::nullopt, customKey);
    return {};
}

// Decides from the strongest evidence down: a recorded source, then the absence of providers, then
// the provider of the primary model, and last whether a custom provider exists. It also migrates
// legacy state and strips provider metadata on disk, so calling it is not a pure query.
bool AppSettingsManager::shouldAutoApplyQuorvexProvider()
{
    const QString path = defaultConfigPath();
    const std::optional<QJsonObject> read = readConfigDict(path);
    // A missing and an unreadable file look the same here; writeQuorvexProvider tells them apart
    // and refuses to replace the unreadable one.
    if (!read)
        return true;
    // Has to run before removeLegacyAppState, which deletes the block this call copies.
    const QJsonObject appState = readAppStateDict(read).value_or(QJsonObject{});
    const Sanitized sanitized = sanitizedProviderMetadata(removeLegacyAppState(path, *read));
    // A failed write does no harm to the decision, which uses the cleaned object in memory.
    if (sanitized.changed)
        (void)writeConfigFile(path, sanitized.dict);
    const QJsonObject &config = sanitized.dict;

    const QJsonValue source = appState.value(sourceKey);
    if (source.isString())
        return source.toString() == hostedProviderKey;

    const QJsonValue providers = config.value(QStringLiteral("models")).toObject().value(QStringLiteral("providers"));
    if (!providers.isObject() || providers.toObject().isEmpty())
        return true;
    // A primary of "quorvex/m1" gives true and "acme/m1" gives false; one without a provider part
    // falls through to the last rule.
    if (const auto active = activeProviderKey(config))
        return *active == hostedProviderKey;
    return !firstCustomProviderKey(providers.toObject()).has_value();
}
