#pragma once

#include "Features/Settings/Providers/PresetModelListModel.h"
#include "Shared/Models/ConfiguredCustomProvider.h"
#include "Shared/Models/PresetModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ProviderSettingsForm;
Q_MOC_INCLUDE("Features/Settings/ViewModels/ProviderSettingsForm.h")

// The details editor's draft of one custom provider: base URL, key and models
// copied from the saved provider when the editor opens. Save, a fetch, an
// added and a removed model each write the whole draft provider as one
// registry transaction, undone when the write fails.
class CustomProviderDraft : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ProviderSettingsForm *form READ form WRITE setForm NOTIFY providerChanged)
    Q_PROPERTY(QString providerKey READ providerKey WRITE setProviderKey NOTIFY providerChanged)
    Q_PROPERTY(QString draftBaseUrl READ draftBaseUrl WRITE setDraftBaseUrl NOTIFY draftChanged)
    Q_PROPERTY(QString draftApiKey READ draftApiKey WRITE setDraftApiKey NOTIFY draftChanged)
    Q_PROPERTY(PresetModelListModel *models READ models CONSTANT)
    Q_PROPERTY(int modelCount READ modelCount NOTIFY draftChanged)
    Q_PROPERTY(QString modelPreview READ modelPreview NOTIFY draftChanged)
    Q_PROPERTY(QString title READ title NOTIFY draftChanged)
    Q_PROPERTY(bool canSaveProviderDetails READ canSaveProviderDetails NOTIFY draftChanged)
    Q_PROPERTY(bool isFetchingModels READ isFetchingModels NOTIFY fetchChanged)
    Q_PROPERTY(QString fetchMessage READ fetchMessage NOTIFY fetchChanged)
    Q_PROPERTY(bool fetchSucceeded READ fetchSucceeded NOTIFY fetchChanged)

public:
    static constexpr qint64 defaultContextWindow = 128000;
    static constexpr qint64 defaultMaxTokens = 8192;

    explicit CustomProviderDraft(QObject *parent = nullptr);
    CustomProviderDraft(ProviderSettingsForm *form, const ConfiguredCustomProvider &provider, QObject *parent = nullptr);

    ProviderSettingsForm *form() const;
    void setForm(ProviderSettingsForm *form);
    QString providerKey() const { return m_provider.key; }
    void setProviderKey(const QString &key);

    QString draftBaseUrl() const { return m_draftBaseUrl; }
    void setDraftBaseUrl(const QString &baseUrl);
    QString draftApiKey() const { return m_draftApiKey; }
    void setDraftApiKey(const QString &apiKey);
    const QList<PresetModel> &draftModels() const { return m_draftModels; }
    PresetModelListModel *models() const { return m_models; }
    int modelCount() const { return int(m_draftModels.size()); }
    // The first four model labels joined by ", ".
    QString modelPreview() const;
    QString title() const;
    bool canSaveProviderDetails() const { return !m_draftBaseUrl.trimmed().isEmpty(); }
    bool isFetchingModels() const { return m_isFetchingModels; }
    QString fetchMessage() const { return m_fetchMessage; }
    bool fetchSucceeded() const { return m_fetchMessage.startsWith(QStringLiteral("Fetched")); }

    // What every write stores: key kept, URL and key trimmed, a blank API kind made "openai-completions".
    ConfiguredCustomProvider draftProvider() const;

    Q_INVOKABLE void resetDraft();
    // Adds the model, or replaces the draft model with the same (trimmed) id in place.
    void upsertDraftModel(const PresetModel &model);

    QCoro::Task<bool> saveDraft();
    QCoro::Task<> fetchDraftModels();
    QCoro::Task<> addDraftModelAndPersist(PresetModel model);
    QCoro::Task<> removeDraftModelAndPersist(int index);
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void startFetch();
    Q_INVOKABLE void removeModel(int index);
    // The add-model sheet's "Add".
    Q_INVOKABLE void addModel(const QString &modelId, const QString &displayName, const QString &contextWindow,
                              const QString &maxTokens, bool supportsImage, bool supportsReasoning);

    // The sheet's model: id and name trimmed (the id as name when none), text
    // or text and image input, no cost, the two counts read or defaulted.
    static PresetModel sheetModel(const QString &modelId, const QString &displayName, const QString &contextWindow,
                                  const QString &maxTokens, bool supportsImage, bool supportsReasoning);
    // A trimmed signed 64-bit number, else `fallback`.
    static qint64 tokenCountFromText(const QString &text, qint64 fallback);

    void classBegin() override { m_completed = false; }
    void componentComplete() override;

Q_SIGNALS:
    void providerChanged();
    void draftChanged();
    void fetchChanged();

private:
    // Writes the draft provider; on failure restores the form and, when given, the models.
    QCoro::Task<bool> persistDraft(bool showSuccessMessage, std::optional<QList<PresetModel>> previousModels);
    void setDraftModels(const QList<PresetModel> &models);
    void setFetchState(bool fetching, const QString &message);
    void loadProvider();
    void refreshSavedProvider();

    QPointer<ProviderSettingsForm> m_form;
    ConfiguredCustomProvider m_provider;
    QString m_draftBaseUrl;
    QString m_draftApiKey;
    QList<PresetModel> m_draftModels;
    PresetModelListModel *m_models;
    bool m_isFetchingModels = false;
    QString m_fetchMessage;
    bool m_completed = true;
};
