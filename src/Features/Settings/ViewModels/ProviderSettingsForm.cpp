/*
 * Holds the editable copy of the gateway and provider settings and moves it between the form, the
 * settings manager and the file. Syncing fills the form from the settings; saving writes the form
 * into the settings in memory, stores the file, then reads it back and syncs again. If storing the
 * file fails, the settings return to a backup while the form keeps its edits. The selected
 * provider lives both in the form's own fields and as a registry entry, so each save path first
 * copies one into the other. The hosted provider takes a separate path through
 * writeHostedProvider.
 */
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Settings/ProviderConfiguration/CustomProviderKeys.h"
#include "Features/Settings/ProviderConfiguration/GatewayPortText.h"
#include "Features/Settings/ProviderConfiguration/HostedProviderRules.h"
#include "Localization/I18n.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/GatewayAuthTokenRule.h"
#include "Shared/Models/ProviderPresetManager.h"

#include <QDebug>
#include <QNetworkAccessManager>

#include <algorithm>

namespace {

const QString hostedKey = AppSettingsManager::hostedProviderKey;

QString text(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

} // namespace

ProviderSettingsForm::ProviderSettingsForm(AppSettingsManager *settings, ProviderSettingsFormOperations operations,
                                           std::shared_ptr<const ProviderPresetManager> presets, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_operations(std::move(operations))
    , m_presetManager(presets ? std::move(presets) : std::make_shared<ProviderPresetManager>())
    , m_providerModelFetchService(new QNetworkAccessManager(this))
{
    // This already calls the refreshAvailableModels operation, so that function must be set and
    // must cope with a call made before the constructor returns.
    syncEditedFieldsFromSettings();
}

ProviderSettingsForm::~ProviderSettingsForm() = default;

// ---- Form fields ----

bool ProviderSettingsForm::editedAuthTokenTooShort() const
{
    return GatewayAuthTokenRule::isTooShort(m_editedAuthToken);
}

MembershipManager *ProviderSettingsForm::membershipManager() const
{
    return m_membershipManager;
}

void ProviderSettingsForm::setMembershipManager(MembershipManager *manager)
{
    if (m_membershipManager == manager)
        return;
    m_membershipManager = manager;
    Q_EMIT membershipManagerChanged();
}

// ---- Filling the form ----

void ProviderSettingsForm::syncEditedFieldsFromSettings()
{
    // The port is edited as text, so an unfinished or invalid entry can stand in the form until
    // save() parses it.
    setEditedPort(QString::number(m_settings->settings().gatewayPort));
    setEditedAuthToken(m_settings->settings().gatewayAuthToken);
    syncEditedProviderFieldsFromSettings();
}

void ProviderSettingsForm::syncEditedProviderFieldsFromSettings()
{
    // The hosted provider's API key is not among the fields filled here, so a sync leaves what was
    // typed there alone.
    const AppSettings &stored = m_settings->settings();
    setEditedModelBaseUrl(stored.modelBaseUrl);
    setEditedModelApiKey(stored.modelApiKey);
    setEditedSelectedProviderKey(stored.selectedProviderKey);
    setEditedProviderApi(stored.providerApi);
    setEditedConfiguredModels(stored.configuredModels);
    setEditedActiveServiceSource(stored.activeServiceSource);
    setConfiguredCustomProviders(stored.customProviders);

    // A provider the settings know only as the selected one joins the registry.
    const bool selectedIsListed =
        std::any_of(m_configuredCustomProviders.cbegin(), m_configuredCustomProviders.cend(),
                    [this](const ConfiguredCustomProvider &entry) { return entry.key == m_editedSelectedProviderKey; });
    // The check reads the form fields, so it has to come after they are filled. A selected key
    // with neither a base URL nor models is not added, as the entry would have nothing to
    // describe. The addition changes only the form's registry and reaches the file with a later
    // save.
    if (m_editedActiveServiceSource != hostedKey && !m_editedSelectedProviderKey.trimmed().isEmpty() && !selectedIsListed
        && (!m_editedModelBaseUrl.isEmpty() || !m_editedConfiguredModels.isEmpty()))
        syncSelectedCustomProviderIntoRegistry();
    refreshAvailableModelsForCurrentProvider();
}

void ProviderSettingsForm::reloadFromSettings()
{
    // Reading the file first means that unsaved edits in the synced fields are replaced by what is
    // stored.
    m_settings->loadFromFile();
    syncEditedFieldsFromSettings();
}

void ProviderSettingsForm::refreshAvailableModelsForCurrentProvider()
{
    m_operations.refreshAvailableModels();
}

void ProviderSettingsForm::writeProviderFormToSettings()
{
    // Starting from the current settings keeps everything the provider form does not cover, such
    // as the port and the auth token. Only the settings in memory change; the caller still has to
    // call saveToFile().
    AppSettings updated = m_settings->settings();
    updated.modelBaseUrl = m_editedModelBaseUrl;
    updated.modelApiKey = m_editedModelApiKey;
    updated.selectedProviderKey = m_editedSelectedProviderKey;
    updated.providerApi = m_editedProviderApi;
    updated.configuredModels = m_editedConfiguredModels;
    updated.activeServiceSource = m_editedActiveServiceSource;
    updated.customProviders = m_configuredCustomProviders;
    m_settings->setSettings(updated);
}

void ProviderSettingsForm::applyEditedProviderConfigurationToSettings()
{
    // The registry entry is updated first because the registry is part of what is then written; in
    // the other order the stored entry would lag behind the selected provider's fields.
    syncSelectedCustomProviderIntoRegistry();
    writeProviderFormToSettings();
}

// ---- Saving ----

QCoro::Task<> ProviderSettingsForm::saveConfiguration()
{
    co_await save();
}

// Saves the whole form, gateway fields included, and returns whether everything was stored.
// Everything up to the first model load runs without suspending, so the file is already written
// when a caller that does not await gets control back.
QCoro::Task<bool> ProviderSettingsForm::save()
{
    QPointer<ProviderSettingsForm> self(this);
    m_operations.setPerformingAction(true);
    // Checked before anything is changed, so an invalid port leaves the settings and the file as
    // they were.
    const std::optional<int> port = gatewayPortFromText(m_editedPort);
    if (!port) {
        m_operations.core.showError(text("dashboard.config.error.invalidPort"));
        m_operations.setPerformingAction(false);
        co_return false;
    }

    const AppSettings backup = m_settings->settings();
    syncSelectedCustomProviderIntoRegistry();
    AppSettings updated = backup;
    updated.gatewayPort = *port;
    updated.gatewayAuthToken = m_editedAuthToken;
    m_settings->setSettings(updated);
    // Has to follow setSettings(): it starts from the settings in memory and so carries along the
    // port and token just put there.
    writeProviderFormToSettings();
    if (!m_settings->saveToFile()) {
        // What was typed stays in the form; the settings keep only what is stored.
        m_settings->setSettings(backup);
        m_operations.core.showError(text("dashboard.config.error.saveFailed"));
        m_operations.setPerformingAction(false);
        co_return false;
    }

    // A pasted key may carry a line break; the core's configuration never gets one.
    const QString hostedApiKey = m_editedQuorvexApiKey.trimmed();
    // True also when there is nothing to write, that is, when another source is active or the key
    // is blank; only an attempted and failed write makes it false. By then the general settings
    // are already in the file and are not rolled back.
    const bool hostedWritten =
        m_editedActiveServiceSource != hostedKey || hostedApiKey.isEmpty() || writeHostedProvider(hostedApiKey);
    // The file is read back even after a failed hosted write, so the form shows what is stored.
    m_settings->loadFromFile();
    syncEditedFieldsFromSettings();
    m_operations.reloadAgents();
    if (!hostedWritten) {
        m_operations.core.showError(text("dashboard.config.error.saveFailed"));
        m_operations.setPerformingAction(false);
        co_return false;
    }

    auto models = m_operations.loadModels();
    co_await std::move(models);
    // The form may be gone after the await, so no member can be touched; the result is still true
    // because the file was written before the loads began.
    if (!self)
        co_return true;
    auto settingsModels = m_operations.loadModelsForSettings();
    co_await std::move(settingsModels);
    if (!self)
        co_return true;
    m_operations.core.showSuccess(text("dashboard.config.toast.saved"));
    m_operations.setPerformingAction(false);
    co_return true;
}

QCoro::Task<> ProviderSettingsForm::saveAndRestartService()
{
    QPointer<ProviderSettingsForm> self(this);
    // The service state is asked for only after this await, since it may change while the save
    // loads the models.
    const bool saved = co_await save();
    if (!self)
        co_return;
    // Only a running gateway is restarted; a stopped one stays stopped, and
    // the user learns that the new settings wait for its start.
    if (!m_operations.isServiceRunning()) {
        // A failed save has already shown its own error, so nothing more is said in that case.
        if (saved)
            m_operations.core.showSuccess(text("dashboard.config.toast.savedNotRestarted"));
        co_return;
    }
    auto restart = m_operations.restartService();
    co_await std::move(restart);
}

void ProviderSettingsForm::fillBlankHostedKeyFromAccount()
{
    MembershipManager *membership = membershipManager();
    // Whitespace alone counts as blank, while a key the user typed is not overwritten. The filled
    // key stays in the form until a save writes it.
    if (!membership || !m_editedQuorvexApiKey.trimmed().isEmpty())
        return;
    if (const std::optional<QString> key = HostedProviderRules::lastActiveKey(membership->apiKeys()))
        setEditedQuorvexApiKey(*key);
}

void ProviderSettingsForm::startSaveConfiguration()
{
    // The task is dropped; the coroutine has already started and finishes on its own, with save()
    // reporting errors to the user.
    saveConfiguration();
}

void ProviderSettingsForm::startSaveAndRestartService()
{
    saveAndRestartService();
}

void ProviderSettingsForm::openProviderPresetFile() const
{
    m_presetManager->openPresetFile();
}

void ProviderSettingsForm::openConfigFile() const
{
    m_settings->openConfigFile();
}

QString ProviderSettingsForm::hostedProviderBaseUrl() const
{
    // The preset's address takes precedence over the account endpoint; if neither is available the
    // result is an empty string.
    if (const std::optional<ProviderPreset> preset = m_presetManager->findProvider(hostedKey))
        return preset->baseUrl;
    return AccountApi::endpoint(QStringLiteral("/v1")).value_or(QUrl()).toString();
}

// Writes the hosted provider with the preset's models, narrowed to those the membership allows
// when a manager is set. Without a preset the model list is empty. Failure is only logged here, so
// the callers show the error; they also trim the key and skip blank ones beforehand.
bool ProviderSettingsForm::writeHostedProvider(const QString &apiKey)
{
    const std::optional<ProviderPreset> preset = m_presetManager->findProvider(hostedKey);
    QList<PresetModel> models = preset ? preset->models : QList<PresetModel>();
    if (MembershipManager *membership = membershipManager())
        models = membership->filterAllowedQuorvexModels(models);
    const auto written = AppSettingsManager::writeQuorvexProvider(apiKey, models, hostedProviderBaseUrl(), true);
    if (!written)
        qWarning().noquote() << "[Settings] hosted provider not written: " + written.error().localizedDescription();
    return written.has_value();
}

// Stores only the provider part of the form; the port and auth token in the file stay as the
// settings have them. There is no co_await inside, so the work is finished when the caller
// receives the task.
QCoro::Task<bool> ProviderSettingsForm::persistProviderConfiguration(bool showSuccessMessage)
{
    // The flag is shared with persistCustomProviderRegistry(), so neither can start inside the
    // other, for example from a handler that reacts to a form change. The refused call returns
    // false without a message.
    if (m_isPersistingProviderConfiguration)
        co_return false;
    setIsPersistingProviderConfiguration(true);
    const AppSettings backup = m_settings->settings();
    bool written = false;
    if (m_editedActiveServiceSource != hostedKey) {
        applyEditedProviderConfigurationToSettings();
        written = m_settings->saveToFile();
    } else {
        const QString apiKey = m_editedQuorvexApiKey.trimmed();
        // Here a blank key counts as a failure, whereas save() passes over it, because in this
        // branch the hosted provider is the only thing to store.
        written = !apiKey.isEmpty() && writeHostedProvider(apiKey);
    }
    if (written) {
        m_settings->loadFromFile();
        // Only the provider fields are synced, so a port or token still being edited is not reset.
        syncEditedProviderFieldsFromSettings();
        if (showSuccessMessage)
            m_operations.core.showSuccess(text("dashboard.config.toast.saved"));
    } else {
        // Undoes the change in memory only; the form keeps the edits so that the user can try
        // again.
        m_settings->setSettings(backup);
        m_operations.core.showError(text("dashboard.config.error.saveFailed"));
    }
    setIsPersistingProviderConfiguration(false);
    co_return written;
}

void ProviderSettingsForm::startPersistProviderConfiguration(bool showSuccessMessage)
{
    persistProviderConfiguration(showSuccessMessage);
}

// ---- The custom provider registry ----

ProviderConfigurationSnapshot ProviderSettingsForm::providerConfigurationSnapshot() const
{
    // The values are matched by position, so their order must follow the snapshot's field order.
    return {m_editedModelBaseUrl,     m_editedModelApiKey,         m_editedSelectedProviderKey,
            m_editedProviderApi,      m_editedConfiguredModels,    m_editedActiveServiceSource,
            m_configuredCustomProviders};
}

// Brings back the form's provider fields and registry only; the settings and the file are not
// touched. The model refresh comes last so that it runs with all fields restored.
void ProviderSettingsForm::restoreProviderConfiguration(const ProviderConfigurationSnapshot &snapshot)
{
    setEditedModelBaseUrl(snapshot.modelBaseUrl);
    setEditedModelApiKey(snapshot.modelApiKey);
    setEditedSelectedProviderKey(snapshot.selectedProviderKey);
    setEditedProviderApi(snapshot.providerApi);
    setEditedConfiguredModels(snapshot.configuredModels);
    setEditedActiveServiceSource(snapshot.activeServiceSource);
    setConfiguredCustomProviders(snapshot.customProviders);
    refreshAvailableModelsForCurrentProvider();
}

void ProviderSettingsForm::upsertCustomProvider(const ConfiguredCustomProvider &provider)
{
    // The change is made on a copy and handed to the setter as a whole. An entry with the same key
    // is replaced in place and keeps its position; a new key goes to the end.
    QList<ConfiguredCustomProvider> providers = m_configuredCustomProviders;
    const auto existing = std::find_if(providers.begin(), providers.end(),
                                       [&provider](const ConfiguredCustomProvider &entry) { return entry.key == provider.key; });
    if (existing != providers.end())
        *existing = provider;
    else
        providers.append(provider);
    setConfiguredCustomProviders(providers);
}

void ProviderSettingsForm::removeCustomProviderByKey(const QString &key)
{
    QList<ConfiguredCustomProvider> providers = m_configuredCustomProviders;
    providers.removeIf([&key](const ConfiguredCustomProvider &entry) { return entry.key == key; });
    setConfiguredCustomProviders(providers);
}

void ProviderSettingsForm::deleteCustomProvider(const ConfiguredCustomProvider &provider)
{
    removeCustomProviderByKey(provider.key);
    // If the deleted provider is the selected one, its fields must go too; otherwise the next
    // syncSelectedCustomProviderIntoRegistry() would add the entry again. Any other selection
    // stays as it is.
    if (m_editedSelectedProviderKey == provider.key)
        clearSelectedCustomProviderConfiguration();
}

void ProviderSettingsForm::clearSelectedCustomProviderConfiguration()
{
    // An empty key also keeps syncSelectedCustomProviderIntoRegistry() from creating an entry out
    // of the cleared fields.
    setEditedSelectedProviderKey(QString());
    setEditedModelBaseUrl(QString());
    setEditedModelApiKey(QString());
    setEditedProviderApi(AppSettingsManager::defaultProviderApi);
    setEditedConfiguredModels({});
    refreshAvailableModelsForCurrentProvider();
}

void ProviderSettingsForm::syncSelectedCustomProviderIntoRegistry()
{
    // While the hosted provider is active, the form's fields do not stand for a custom provider
    // and must not overwrite an entry.
    if (m_editedActiveServiceSource == hostedKey)
        return;
    const QString key = m_editedSelectedProviderKey.trimmed();
    if (key.isEmpty())
        return;
    upsertCustomProvider({key, m_editedModelBaseUrl, m_editedModelApiKey, m_editedProviderApi, m_editedConfiguredModels});
}

// Copies in the opposite direction to syncSelectedCustomProviderIntoRegistry(): the selected
// provider's registry entry replaces the form's fields. If the entry has a new base URL and the
// form still shows the old one, the new one is stored. Without a matching entry the fields are
// written as they stand.
void ProviderSettingsForm::applyCustomProviderRegistryToSettings()
{
    if (m_editedActiveServiceSource != hostedKey) {
        for (const ConfiguredCustomProvider &entry : std::as_const(m_configuredCustomProviders)) {
            if (entry.key != m_editedSelectedProviderKey)
                continue;
            setEditedModelBaseUrl(entry.baseUrl);
            setEditedModelApiKey(entry.apiKey);
            setEditedProviderApi(entry.api);
            setEditedConfiguredModels(entry.models);
            break;
        }
    }
    writeProviderFormToSettings();
}

QCoro::Task<bool> ProviderSettingsForm::persistCustomProviderRegistry(bool showSuccessMessage)
{
    if (m_isPersistingProviderConfiguration)
        co_return false;
    setIsPersistingProviderConfiguration(true);
    const AppSettings backup = m_settings->settings();
    // On failure the backup below restores the settings, but the form's registry keeps the change;
    // addCustomProvider() therefore removes its own entry.
    applyCustomProviderRegistryToSettings();
    const bool written = m_settings->saveToFile();
    if (written) {
        m_settings->loadFromFile();
        syncEditedProviderFieldsFromSettings();
        if (showSuccessMessage)
            m_operations.core.showSuccess(text("dashboard.config.toast.saved"));
    } else {
        m_settings->setSettings(backup);
        m_operations.core.showError(text("dashboard.config.error.saveFailed"));
    }
    setIsPersistingProviderConfiguration(false);
    co_return written;
}

// Adds a provider to the registry, optionally fetches its models, stores the registry and returns
// the new key, or nullopt if it was not stored. The text arguments are taken by value because they
// must outlive the caller's strings while the fetch is awaited.
QCoro::Task<std::optional<QString>> ProviderSettingsForm::addCustomProvider(QString baseUrl, QString apiKey, QString api,
                                                                             bool fetchModels)
{
    QPointer<ProviderSettingsForm> self(this);
    const QString trimmedBaseUrl = baseUrl.trimmed();
    const QString trimmedApiKey = apiKey.trimmed();
    // Only one fetching add may run at a time; an add without a fetch is still accepted meanwhile.
    if (trimmedBaseUrl.isEmpty() || (fetchModels && m_isFetchingProviderModels))
        co_return std::nullopt;
    const QString key = makeCustomProviderKey(trimmedBaseUrl);
    // Entered before the fetch, so the key already counts as taken if another provider is added
    // during the wait.
    upsertCustomProvider({key, trimmedBaseUrl, trimmedApiKey, api, {}});

    if (fetchModels) {
        setIsFetchingProviderModels(true);
        auto fetch = m_providerModelFetchService.fetchModels(trimmedBaseUrl, trimmedApiKey);
        const ProviderModelFetchService::Result fetched = co_await std::move(fetch);
        if (!self)
            co_return std::nullopt;
        // A failed fetch does not cancel the add: the provider is stored with an empty model list.
        // On success the same key replaces the first entry.
        if (fetched)
            upsertCustomProvider({key, trimmedBaseUrl, trimmedApiKey, api, *fetched});
    }
    auto persist = persistCustomProviderRegistry(false);
    const bool written = co_await std::move(persist);
    if (!self)
        co_return std::nullopt;
    // This is also the case when another persist was under way and the call was refused.
    if (!written) {
        // Only this provider leaves: registry changes made while the fetch ran stay.
        removeCustomProviderByKey(key);
        refreshAvailableModelsForCurrentProvider();
    }
    // Reset only by the call that set it, so an add without a fetch cannot end another one's busy
    // state.
    if (fetchModels)
        setIsFetchingProviderModels(false);
    co_return written ? std::optional<QString>(key) : std::nullopt;
}

QString ProviderSettingsForm::makeCustomProviderKey(const QString &baseUrl) const
{
    // Only keys in the form's registry are passed as taken, including entries not stored yet.
    QStringList taken;
    for (const ConfiguredCustomProvider &entry : m_configuredCustomProviders)
        taken.append(entry.key);
    return CustomProviderKeys::make(baseUrl, taken);
}
