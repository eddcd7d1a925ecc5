#pragma once

#include "Shared/Models/AppSettings.h"
#include "Shared/Models/ConfigFileError.h"
#include "Shared/Models/ConfiguredCustomProvider.h"
#include "Shared/Models/ConfiguredProviderModelSource.h"
#include "Shared/Models/PresetModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <expected>
#include <optional>

// Moves AppSettings between memory and the core's configuration file
// (~/.orvane/orvane.json) and the app's own app-state file
// (~/.orvane/quorvex-app-state.json). The static members are the rules for
// reading and editing those files; every operation reads them afresh, and a
// write changes only the keys the app edits (ConfigEntryMerge), every other
// key at every level staying as the file had it.
class AppSettingsManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(AppSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QString configPath READ configPath CONSTANT)
    Q_PROPERTY(QString lastSaveError READ lastSaveError NOTIFY lastSaveErrorChanged)

public:
    static inline const QString hostedProviderKey = QStringLiteral("quorvex");
    static inline const QString defaultProviderApi = QStringLiteral("openai-completions");

    explicit AppSettingsManager(QObject *parent = nullptr);

    const AppSettings &settings() const { return m_settings; }
    void setSettings(const AppSettings &settings);
    QString configPath() const { return m_configPath; }
    // Why the last saveToFile returned false (empty after a successful save).
    QString lastSaveError() const { return m_lastSaveError; }

    Q_INVOKABLE void loadFromFile();
    QList<ConfiguredProviderModelSource> loadConfiguredProviderModelSources() const;
    Q_INVOKABLE bool saveToFile();
    Q_INVOKABLE void openConfigFile() const;

    static QList<ConfiguredCustomProvider> normalizedCustomProviders(QList<ConfiguredCustomProvider> providers,
                                                                     const QString &selectedProviderKey,
                                                                     const std::optional<ConfiguredCustomProvider> &selectedProvider);

    // --- The core's configuration file ---------------------------------------------------------
    static QString defaultConfigPath();
    // None when the file is missing, unreadable, not JSON or not an object.
    static std::optional<QJsonObject> readConfigDict(const QString &path);
    // For writers: none when the file is missing, an error when it exists but
    // is not a JSON object, so that its content is never replaced by ours.
    // A save and the hosted write also refuse a file whose `gateway`,
    // `gateway.auth`, `models`, `models.providers`, `agents` or
    // `agents.defaults` is there but no object (ConfigFileError::WrongType).
    static std::expected<std::optional<QJsonObject>, ConfigFileError> readConfigForWrite(const QString &path);
    // Writes pretty-printed with sorted keys, atomically, owner-only (the file
    // holds keys and the gateway token). Does not create the folder.
    static std::expected<void, ConfigFileError> writeConfigFile(const QString &path, const QJsonObject &dict);

    struct Sanitized
    {
        QJsonObject dict;
        bool changed = false;
    };
    static Sanitized sanitizedProviderMetadata(QJsonObject dict);
    static QJsonObject removeLegacyAppState(const QString &path, QJsonObject dict);
    static std::optional<QString> activeProviderKey(const QJsonObject &dict);

    static std::optional<PresetModel> parseModelDict(const QJsonObject &entry);
    static QJsonObject modelDictionary(const PresetModel &model);
    static QList<PresetModel> parseModels(const QJsonValue &models);
    static std::optional<ConfiguredCustomProvider> customProvider(const QString &key, const QJsonObject &providers);
    static QJsonObject runtimeCustomProviderDictionary(const ConfiguredCustomProvider &provider);
    static QStringList providerModelIds(const QJsonValue &entry);
    static QStringList providerImageModelIds(const QJsonValue &entry);

    // The one rule for a model id written into the agents' defaults: the
    // provider key and "/" are put in front unless the id already has them.
    static QString qualifiedModelId(const QString &providerKey, const QString &modelId);
    static QJsonObject runtimeModelEntries(const QString &providerKey, const QStringList &modelIds);
    static QJsonObject mergedRuntimeModelEntries(const QJsonObject &providers, const QString &activeProviderKey,
                                                 const QJsonObject &activeProviderRuntimeModelEntries);

    enum class DefaultModelWriter { SettingsSave, HostedWrite };
    struct DefaultModelInputs
    {
        QString providerKey;
        QStringList modelIds;
        QStringList imageModelIds;
        QJsonObject providers; // the `models.providers` being written
    };
    // Applies the default-model update and agent retargeting to the whole
    // configuration; `previousActiveKey` is the active provider key read
    // before this write.
    static void applyDefaultModel(QJsonObject &dict, const DefaultModelInputs &inputs,
                                  const std::optional<QString> &previousActiveKey, DefaultModelWriter writer);
    static QJsonObject updatedAgentDefaults(QJsonObject defaults, const DefaultModelInputs &inputs, DefaultModelWriter writer);
    static QJsonArray retargetedAgents(QJsonArray list, const std::optional<QString> &newPrimary,
                                       const std::optional<QString> &previousActiveKey, const QString &providerKey,
                                       const QSet<QString> &writtenProviderKeys);

    // --- The app-state file and the hosted provider ---------------------------------------------
    static QString appStatePath();
    static std::optional<QJsonObject> readAppStateDict(const std::optional<QJsonObject> &legacyConfig);
    static QJsonObject mergeAppState(const QJsonObject &fileState, const QJsonObject &legacyState);
    // A value of `activeServiceSource` or `selectedCustomProviderKey` that
    // is no text is kept in "<file>.replaced-<epoch s>" before it is replaced.
    static void writeAppStateDict(const QJsonObject &record);
    static void updateAppState(const std::optional<QString> &activeServiceSource,
                               const std::optional<QString> &selectedCustomProviderKey);
    static std::expected<void, ConfigFileError> writeQuorvexProvider(const QString &apiKey, const QList<PresetModel> &models,
                                                                     const QString &baseUrl, bool activate);
    static bool shouldAutoApplyQuorvexProvider();

Q_SIGNALS:
    void settingsChanged();
    void lastSaveErrorChanged();

private:
    // Where older versions kept the app state inside orvane.json.
    static inline const QString legacyAppStateKey = QStringLiteral("quorvexApp");

    std::expected<void, ConfigFileError> writeConfigDict(QJsonObject dict) const;
    void removeDeletedProviders(QJsonObject &providers, const QSet<QString> &savedKeys) const;
    std::expected<void, ConfigFileError> save();
    void setLastSaveError(const QString &error);
    static AppSettings settingsFrom(const QJsonObject &config, const std::optional<QJsonObject> &appState);

    AppSettings m_settings;
    QString m_configPath;
    QString m_lastSaveError;
    // The custom providers of the last load or save: the ones a save may remove.
    QSet<QString> m_shownProviderKeys;
};
