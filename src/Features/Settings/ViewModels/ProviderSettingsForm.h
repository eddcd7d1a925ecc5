#pragma once

#include "Features/Settings/ProviderConfiguration/ProviderConfigurationSnapshot.h"
#include "Features/Settings/ProviderModels/Services/ProviderModelFetchService.h"
#include "Features/Settings/ViewModels/ProviderSettingsFormOperations.h"
#include "Shared/Models/ConfiguredCustomProvider.h"
#include "Shared/Models/PresetModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppSettingsManager;
class MembershipManager;
class ProviderPresetManager;
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")

// The settings form: a copy of the settings that the gateway and providers
// pages edit, written back by a full save, a provider-only write or a
// registry write. One provider write runs at a time. Owned by the app, so
// what was typed survives a change of language.
class ProviderSettingsForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app")
    Q_PROPERTY(QString editedPort READ editedPort WRITE setEditedPort NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedAuthToken READ editedAuthToken WRITE setEditedAuthToken NOTIFY editedFieldsChanged)
    // A token shorter than the gateway takes; the gateway form says so.
    Q_PROPERTY(bool editedAuthTokenTooShort READ editedAuthTokenTooShort NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedModelBaseUrl READ editedModelBaseUrl WRITE setEditedModelBaseUrl NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedModelApiKey READ editedModelApiKey WRITE setEditedModelApiKey NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedSelectedProviderKey READ editedSelectedProviderKey WRITE setEditedSelectedProviderKey
                   NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedProviderApi READ editedProviderApi WRITE setEditedProviderApi NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedActiveServiceSource READ editedActiveServiceSource WRITE setEditedActiveServiceSource
                   NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedQuorvexApiKey READ editedQuorvexApiKey WRITE setEditedQuorvexApiKey NOTIFY editedFieldsChanged)
    Q_PROPERTY(bool isPersistingProviderConfiguration READ isPersistingProviderConfiguration
                   NOTIFY providerWriteStateChanged)
    Q_PROPERTY(bool isFetchingProviderModels READ isFetchingProviderModels NOTIFY providerWriteStateChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    Q_PROPERTY(MembershipManager *membershipManager READ membershipManager NOTIFY membershipManagerChanged)

public:
    // Without `presets`, the form keeps its own.
    ProviderSettingsForm(AppSettingsManager *settings, ProviderSettingsFormOperations operations,
                         std::shared_ptr<const ProviderPresetManager> presets = nullptr, QObject *parent = nullptr);
    ~ProviderSettingsForm() override;

    QString editedPort() const { return m_editedPort; }
    void setEditedPort(const QString &port) { setEditedField(m_editedPort, port); }
    QString editedAuthToken() const { return m_editedAuthToken; }
    void setEditedAuthToken(const QString &token) { setEditedField(m_editedAuthToken, token); }
    bool editedAuthTokenTooShort() const;
    QString editedModelBaseUrl() const { return m_editedModelBaseUrl; }
    void setEditedModelBaseUrl(const QString &baseUrl) { setEditedField(m_editedModelBaseUrl, baseUrl); }
    QString editedModelApiKey() const { return m_editedModelApiKey; }
    void setEditedModelApiKey(const QString &apiKey) { setEditedField(m_editedModelApiKey, apiKey); }
    QString editedSelectedProviderKey() const { return m_editedSelectedProviderKey; }
    void setEditedSelectedProviderKey(const QString &key) { setEditedField(m_editedSelectedProviderKey, key); }
    QString editedProviderApi() const { return m_editedProviderApi; }
    void setEditedProviderApi(const QString &api) { setEditedField(m_editedProviderApi, api); }
    const QList<PresetModel> &editedConfiguredModels() const { return m_editedConfiguredModels; }
    void setEditedConfiguredModels(const QList<PresetModel> &models) { setEditedField(m_editedConfiguredModels, models); }
    const QList<ConfiguredCustomProvider> &configuredCustomProviders() const { return m_configuredCustomProviders; }
    void setConfiguredCustomProviders(const QList<ConfiguredCustomProvider> &providers)
    {
        assignAndNotify(m_configuredCustomProviders, providers, &ProviderSettingsForm::configuredCustomProvidersChanged);
    }
    QString editedActiveServiceSource() const { return m_editedActiveServiceSource; }
    void setEditedActiveServiceSource(const QString &source) { setEditedField(m_editedActiveServiceSource, source); }
    QString editedQuorvexApiKey() const { return m_editedQuorvexApiKey; }
    void setEditedQuorvexApiKey(const QString &apiKey) { setEditedField(m_editedQuorvexApiKey, apiKey); }
    bool isPersistingProviderConfiguration() const { return m_isPersistingProviderConfiguration; }
    bool isFetchingProviderModels() const { return m_isFetchingProviderModels; }

    // The window's busy mark, as the host last told it.
    bool isPerformingAction() const { return m_isPerformingAction; }
    void setPerformingAction(bool performing)
    {
        assignAndNotify(m_isPerformingAction, performing, &ProviderSettingsForm::isPerformingActionChanged);
    }
    MembershipManager *membershipManager() const;
    void setMembershipManager(MembershipManager *manager);

    Q_INVOKABLE void syncEditedFieldsFromSettings();
    void syncEditedProviderFieldsFromSettings();
    // Reads the stored settings again, dropping what was typed.
    Q_INVOKABLE void reloadFromSettings();
    // Validates the port, writes the whole form and reloads what depends on it.
    QCoro::Task<> saveConfiguration();
    // Saves, then restarts the gateway when it runs (whatever the save's
    // outcome); a saved form with the gateway stopped is said so.
    QCoro::Task<> saveAndRestartService();
    // A blank hosted key field takes the account's active key, as the hosted
    // card fills it, so the gateway page saves without that card shown first.
    Q_INVOKABLE void fillBlankHostedKeyFromAccount();
    // Writes the provider part only; false when another provider write runs or
    // the write failed (settings put back, error shown).
    QCoro::Task<bool> persistProviderConfiguration(bool showSuccessMessage);
    Q_INVOKABLE void startPersistProviderConfiguration(bool showSuccessMessage);
    // What the gateway page's buttons start; each runs to its end on its own.
    Q_INVOKABLE void startSaveConfiguration();
    Q_INVOKABLE void startSaveAndRestartService();
    Q_INVOKABLE void openProviderPresetFile() const;
    Q_INVOKABLE void openConfigFile() const;
    // The hosted provider's model endpoint: its preset's, else the hosted service's "/v1".
    QString hostedProviderBaseUrl() const;
    void refreshAvailableModelsForCurrentProvider();

    // The custom provider registry. A view's change is a transaction: snapshot,
    // change, persistCustomProviderRegistry, and restore when that says false.
    ProviderConfigurationSnapshot providerConfigurationSnapshot() const;
    void restoreProviderConfiguration(const ProviderConfigurationSnapshot &snapshot);
    void upsertCustomProvider(const ConfiguredCustomProvider &provider);
    void deleteCustomProvider(const ConfiguredCustomProvider &provider);
    void syncSelectedCustomProviderIntoRegistry();
    void clearSelectedCustomProviderConfiguration();
    QCoro::Task<bool> persistCustomProviderRegistry(bool showSuccessMessage);
    // The new provider's key once it is added and written; none when nothing was added.
    QCoro::Task<std::optional<QString>> addCustomProvider(QString baseUrl, QString apiKey, QString api, bool fetchModels);
    QString makeCustomProviderKey(const QString &baseUrl) const;
    const ProviderModelFetchService &providerModelFetchService() const { return m_providerModelFetchService; }
    // The provider presets, synchronized with the shipped ones when the form is made.
    const ProviderPresetManager &presetManager() const { return *m_presetManager; }

Q_SIGNALS:
    void editedFieldsChanged();
    void configuredCustomProvidersChanged();
    void providerWriteStateChanged();
    void isPerformingActionChanged();
    void membershipManagerChanged();

private:
    // The whole save; false when nothing was stored.
    QCoro::Task<bool> save();
    void applyEditedProviderConfigurationToSettings();
    void applyCustomProviderRegistryToSettings();
    void writeProviderFormToSettings();
    bool writeHostedProvider(const QString &apiKey);
    void setIsPersistingProviderConfiguration(bool value)
    {
        assignAndNotify(m_isPersistingProviderConfiguration, value, &ProviderSettingsForm::providerWriteStateChanged);
    }
    void setIsFetchingProviderModels(bool value)
    {
        assignAndNotify(m_isFetchingProviderModels, value, &ProviderSettingsForm::providerWriteStateChanged);
    }
    // Every setter: store the value and tell QML only when it changed.
    template<typename Value>
    void assignAndNotify(Value &field, const Value &value, void (ProviderSettingsForm::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    template<typename Value>
    void setEditedField(Value &field, const Value &value)
    {
        assignAndNotify(field, value, &ProviderSettingsForm::editedFieldsChanged);
    }
    void removeCustomProviderByKey(const QString &key);

    AppSettingsManager *m_settings;
    ProviderSettingsFormOperations m_operations;
    std::shared_ptr<const ProviderPresetManager> m_presetManager;
    ProviderModelFetchService m_providerModelFetchService;
    QPointer<MembershipManager> m_membershipManager;
    QString m_editedPort;
    QString m_editedAuthToken;
    QString m_editedModelBaseUrl;
    QString m_editedModelApiKey;
    QString m_editedSelectedProviderKey;
    QString m_editedProviderApi;
    QList<PresetModel> m_editedConfiguredModels;
    QList<ConfiguredCustomProvider> m_configuredCustomProviders;
    QString m_editedActiveServiceSource;
    QString m_editedQuorvexApiKey;
    bool m_isPersistingProviderConfiguration = false;
    bool m_isFetchingProviderModels = false;
    bool m_isPerformingAction = false;
};
