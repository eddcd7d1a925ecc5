/*
 * Keeps an editable copy of one custom provider apart from the saved entry in the settings form.
 * Loading goes through resetDraft, which refreshes the saved entry and copies it into the draft.
 * Saving goes through persistDraft, which puts the draft into the form, writes the registry and
 * restores the form if the write fails. Adding, removing and fetching models change the draft
 * first, save at once and hand over the former list for the way back. Since the object can be
 * deleted during a wait, code after one checks a QPointer before touching members.
 */
#include "Features/Settings/Providers/CustomProviderDraft.h"

#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Settings/ProviderConfiguration/HostedProviderRules.h"
#include "Features/Settings/ProviderConfiguration/ProviderTitle.h"
#include "Features/Settings/ProviderConfiguration/SignedIntegerText.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QStringList>

namespace {

constexpr int previewModelCount = 4;

// 1 gives "Fetched 1 model.", 3 gives "Fetched 3 models.".
QString fetchedMessage(qsizetype count)
{
    return QStringLiteral("Fetched %1 model%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

CustomProviderDraft::CustomProviderDraft(QObject *parent)
    : QObject(parent)
    , m_models(new PresetModelListModel(this))
{
}

// Resets the draft directly, because loadProvider depends on m_completed, which this path does not
// set.
CustomProviderDraft::CustomProviderDraft(ProviderSettingsForm *form, const ConfiguredCustomProvider &provider,
                                         QObject *parent)
    : CustomProviderDraft(parent)
{
    m_form = form;
    m_provider = provider;
    resetDraft();
}

void CustomProviderDraft::setForm(ProviderSettingsForm *form)
{
    if (m_form == form)
        return;
    // A new form reloads the draft, and edits not yet saved are replaced.
    m_form = form;
    loadProvider();
    Q_EMIT providerChanged();
}

void CustomProviderDraft::setProviderKey(const QString &key)
{
    if (m_provider.key == key)
        return;
    // Just the key is set here; the other fields come from the registry lookup in
    // refreshSavedProvider.
    m_provider.key = key;
    loadProvider();
    Q_EMIT providerChanged();
}

// QML assigns properties one by one, so loading waits until all initial ones are set and form and
// key belong together.
void CustomProviderDraft::componentComplete()
{
    m_completed = true;
    loadProvider();
}

void CustomProviderDraft::loadProvider()
{
    if (m_completed && m_form)
        resetDraft();
}

// The saved provider as the registry holds it now; the drafts only follow it on reset.
void CustomProviderDraft::refreshSavedProvider()
{
    if (!m_form)
        return;
    // A key the registry does not hold leaves m_provider as it was, so values passed to the
    // constructor stay in use.
    for (const ConfiguredCustomProvider &entry : m_form->configuredCustomProviders()) {
        if (entry.key == m_provider.key) {
            m_provider = entry;
            return;
        }
    }
}

void CustomProviderDraft::setDraftBaseUrl(const QString &baseUrl)
{
    if (m_draftBaseUrl == baseUrl)
        return;
    m_draftBaseUrl = baseUrl;
    Q_EMIT draftChanged();
}

void CustomProviderDraft::setDraftApiKey(const QString &apiKey)
{
    if (m_draftApiKey == apiKey)
        return;
    m_draftApiKey = apiKey;
    Q_EMIT draftChanged();
}

// The plain list and the list model are set together and must stay in step: removeModel takes a
// row index and applies it to m_draftModels.
void CustomProviderDraft::setDraftModels(const QList<PresetModel> &models)
{
    m_draftModels = models;
    m_models->setValues(models);
    Q_EMIT draftChanged();
}

void CustomProviderDraft::setFetchState(bool fetching, const QString &message)
{
    m_isFetchingModels = fetching;
    m_fetchMessage = message;
    Q_EMIT fetchChanged();
}

QString CustomProviderDraft::modelPreview() const
{
    QStringList labels;
    // first() must not be asked for more than the list holds: six models give four labels, two
    // give two.
    for (const PresetModel &model : m_draftModels.first(std::min<qsizetype>(previewModelCount, m_draftModels.size())))
        labels.append(HostedProviderRules::modelLabel(model));
    return labels.join(QStringLiteral(", "));
}

QString CustomProviderDraft::title() const
{
    // The title for the saved URL is handed to the second call in the place where the first call
    // passes the key.
    const QString savedTitle = providerTitle(m_provider.baseUrl, m_provider.key, m_provider.key);
    return providerTitle(m_draftBaseUrl, m_provider.key, savedTitle);
}

ConfiguredCustomProvider CustomProviderDraft::draftProvider() const
{
    // The api is not part of the draft: it comes from the saved provider, or the default if blank
    // there. URL and key are trimmed just here, so the draft fields keep what was typed.
    const QString api = m_provider.api.trimmed().isEmpty() ? AppSettingsManager::defaultProviderApi : m_provider.api;
    return {m_provider.key, m_draftBaseUrl.trimmed(), m_draftApiKey.trimmed(), api, m_draftModels};
}

void CustomProviderDraft::resetDraft()
{
    // Has to come first, or the draft would be filled from an outdated copy.
    refreshSavedProvider();
    setDraftBaseUrl(m_provider.baseUrl);
    setDraftApiKey(m_provider.apiKey);
    setDraftModels(m_provider.models);
    // Clears the message but keeps the flag, since a fetch may still be running.
    setFetchState(m_isFetchingModels, QString());
}

void CustomProviderDraft::upsertDraftModel(const PresetModel &model)
{
    // A blank id is ignored and a blank name becomes the id, so " m1 " without a name is stored as
    // id and name "m1".
    PresetModel normalized = model;
    normalized.id = model.id.trimmed();
    if (normalized.id.isEmpty())
        return;
    if (model.name.trimmed().isEmpty())
        normalized.name = normalized.id;
    QList<PresetModel> models = m_draftModels;
    // A known id is replaced where it stands, which keeps the order; a new one goes to the end.
    const auto existing = std::find_if(models.begin(), models.end(),
                                       [&normalized](const PresetModel &entry) { return entry.id == normalized.id; });
    if (existing != models.end())
        *existing = normalized;
    else
        models.append(normalized);
    setDraftModels(models);
}

// Returns whether the registry was written. previousModels is the list to put back into the draft
// if it was not.
QCoro::Task<bool> CustomProviderDraft::persistDraft(bool showSuccessMessage,
                                                    std::optional<QList<PresetModel>> previousModels)
{
    // Form and draft can each be deleted during the wait below; these pointers then read as null.
    QPointer<CustomProviderDraft> self(this);
    QPointer<ProviderSettingsForm> form(m_form);
    if (!form)
        co_return false;
    const ConfiguredCustomProvider provider = draftProvider();
    // Taken before the upsert, because it is what the form returns to when the write fails.
    const ProviderConfigurationSnapshot snapshot = form->providerConfigurationSnapshot();
    form->upsertCustomProvider(provider);
    auto persist = form->persistCustomProviderRegistry(showSuccessMessage);
    const bool written = co_await std::move(persist);
    if (written)
        co_return true;
    if (form)
        form->restoreProviderConfiguration(snapshot);
    // A plain save passes no list and keeps the draft, so the typed values survive a failed write.
    if (self && previousModels)
        setDraftModels(*previousModels);
    co_return false;
}

QCoro::Task<bool> CustomProviderDraft::saveDraft()
{
    return persistDraft(true, std::nullopt);
}

QCoro::Task<> CustomProviderDraft::fetchDraftModels()
{
    // The flag is set before the first wait, so a second call during a fetch ends here.
    if (m_isFetchingModels || !m_form)
        co_return;
    QPointer<CustomProviderDraft> self(this);
    setFetchState(true, QString());
    auto fetch = m_form->providerModelFetchService().fetchModels(m_draftBaseUrl, m_draftApiKey);
    const ProviderModelFetchService::Result fetched = co_await std::move(fetch);
    if (!self)
        co_return;
    if (!fetched) {
        setFetchState(false, fetched.error().localizedDescription());
        co_return;
    }
    // Read after the wait, so model edits made during the fetch are part of the list a failed
    // write brings back.
    const QList<PresetModel> previous = m_draftModels;
    setDraftModels(*fetched);
    // The flag stays set until the write is over, which keeps another fetch from starting in
    // between.
    setFetchState(true, fetchedMessage(fetched->size()));
    auto persist = persistDraft(false, previous);
    co_await std::move(persist);
    // Passes on the current message instead of building it again, so one cleared by resetDraft
    // during the write stays cleared.
    if (self)
        setFetchState(false, m_fetchMessage);
}

QCoro::Task<> CustomProviderDraft::addDraftModelAndPersist(PresetModel model)
{
    // Copied before the upsert, which already changes the draft.
    const QList<PresetModel> previous = m_draftModels;
    upsertDraftModel(model);
    auto persist = persistDraft(false, previous);
    co_await std::move(persist);
}

QCoro::Task<> CustomProviderDraft::removeDraftModelAndPersist(int index)
{
    // An index outside the list ends the call without a change or a write.
    if (index < 0 || index >= m_draftModels.size())
        co_return;
    const QList<PresetModel> previous = m_draftModels;
    QList<PresetModel> models = previous;
    models.removeAt(index);
    setDraftModels(models);
    auto persist = persistDraft(false, previous);
    co_await std::move(persist);
}

// Drops the returned task: a QCoro task starts at once and runs on without its handle, so callers
// that cannot await may use this. The two fetch and remove wrappers and addModel work the same
// way.
void CustomProviderDraft::startSave()
{
    saveDraft();
}

void CustomProviderDraft::startFetch()
{
    fetchDraftModels();
}

void CustomProviderDraft::removeModel(int index)
{
    removeDraftModelAndPersist(index);
}

void CustomProviderDraft::addModel(const QString &modelId, const QString &displayName, const QString &contextWindow,
                                   const QString &maxTokens, bool supportsImage, bool supportsReasoning)
{
    addDraftModelAndPersist(sheetModel(modelId, displayName, contextWindow, maxTokens, supportsImage, supportsReasoning));
}

// Turns the texts of the add form into a model. A blank display name becomes the id, and text
// input is listed with or without image support.
PresetModel CustomProviderDraft::sheetModel(const QString &modelId, const QString &displayName,
                                            const QString &contextWindow, const QString &maxTokens, bool supportsImage,
                                            bool supportsReasoning)
{
    PresetModel model;
    model.id = modelId.trimmed();
    model.name = displayName.trimmed().isEmpty() ? model.id : displayName.trimmed();
    model.reasoning = supportsReasoning;
    model.input = supportsImage ? QStringList{QStringLiteral("text"), QStringLiteral("image")}
                                : QStringList{QStringLiteral("text")};
    model.contextWindow = tokenCountFromText(contextWindow, defaultContextWindow);
    model.maxTokens = tokenCountFromText(maxTokens, defaultMaxTokens);
    return model;
}

// Text for which signedIntegerFromText yields no value gives the fallback, so an empty field ends
// up with the default.
qint64 CustomProviderDraft::tokenCountFromText(const QString &text, qint64 fallback)
{
    return signedIntegerFromText(text.trimmed()).value_or(fallback);
}

ProviderSettingsForm *CustomProviderDraft::form() const
{
    return m_form;
}
