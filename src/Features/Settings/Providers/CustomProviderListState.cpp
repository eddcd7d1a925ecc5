/*
 * Tracks the expanded card and the armed delete by provider key, and runs adding and deleting
 * against the settings form. Taps go through two setters that signal only on a real change. Add
 * and delete are coroutines: they change the form, wait for the result, and touch this object
 * afterwards only if it still exists.
 */
#include "Features/Settings/Providers/CustomProviderListState.h"

#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Shared/Models/AppSettingsManager.h"

CustomProviderListState::CustomProviderListState(QObject *parent)
    : QObject(parent)
{
}

void CustomProviderListState::setForm(ProviderSettingsForm *form)
{
    if (m_form == form)
        return;
    m_form = form;
    Q_EMIT formChanged();
}

void CustomProviderListState::setExpandedProviderKey(const QString &key)
{
    if (m_expandedProviderKey == key)
        return;
    m_expandedProviderKey = key;
    Q_EMIT expandedProviderKeyChanged();
}

void CustomProviderListState::setPendingDeleteProviderKey(const QString &key)
{
    if (m_pendingDeleteProviderKey == key)
        return;
    m_pendingDeleteProviderKey = key;
    Q_EMIT pendingDeleteProviderKeyChanged();
}

void CustomProviderListState::activateProviderCard(const QString &key)
{
    disarmDelete();
    toggleProviderExpansion(key);
}

void CustomProviderListState::toggleProviderExpansion(const QString &key)
{
    // With "a" expanded, "a" again collapses it, while "b" moves the expansion to "b".
    setExpandedProviderKey(m_expandedProviderKey == key ? QString() : key);
}

void CustomProviderListState::disarmDelete()
{
    setPendingDeleteProviderKey(QString());
}

void CustomProviderListState::providerAdded(const QString &key)
{
    disarmDelete();
    setExpandedProviderKey(key);
}

void CustomProviderListState::addProvider(const QString &baseUrl, const QString &apiKey)
{
    // The returned task is dropped, but the coroutine has already started and runs on; QML learns
    // the outcome from the signals.
    addProviderTask(baseUrl, apiKey);
}

// The strings are taken by value because the coroutine outlives the caller's arguments once it
// suspends.
QCoro::Task<std::optional<QString>> CustomProviderListState::addProviderTask(QString baseUrl, QString apiKey)
{
    QPointer<CustomProviderListState> self(this);
    QPointer<ProviderSettingsForm> form(m_form);
    if (!form)
        co_return std::nullopt;
    // Set only after the form check, so the early return cannot leave the flag on.
    m_isAdding = true;
    Q_EMIT isAddingChanged();
    auto add = form->addCustomProvider(baseUrl, apiKey, AppSettingsManager::defaultProviderApi, true);
    const std::optional<QString> key = co_await std::move(add);
    // The list may have been destroyed during the wait; the key is still returned, but no member
    // may be touched.
    if (!self)
        co_return key;
    m_isAdding = false;
    Q_EMIT isAddingChanged();
    if (key) {
        // Expands the new card before the success signal goes out.
        providerAdded(*key);
        Q_EMIT providerAddSucceeded(*key);
    }
    co_return key;
}

void CustomProviderListState::confirmOrArmProviderDelete(const QString &key)
{
    // With "a" armed, a tap on "b" only moves the arming to "b" and deletes nothing.
    if (m_pendingDeleteProviderKey != key) {
        setPendingDeleteProviderKey(key);
        return;
    }
    deleteProvider(key);
}

QCoro::Task<bool> CustomProviderListState::deleteProvider(QString key)
{
    QPointer<CustomProviderListState> self(this);
    QPointer<ProviderSettingsForm> form(m_form);
    if (!form)
        co_return false;
    // Must be taken before the delete, since it is what a failed write restores.
    const ProviderConfigurationSnapshot snapshot = form->providerConfigurationSnapshot();
    ConfiguredCustomProvider provider;
    provider.key = key;
    form->deleteCustomProvider(provider);
    auto persist = form->persistCustomProviderRegistry(false);
    const bool written = co_await std::move(persist);
    if (!written) {
        // Checks the form, not this object: the provider has to come back even when the list was
        // closed during the write.
        if (form)
            form->restoreProviderConfiguration(snapshot);
        co_return false;
    }
    if (!self)
        co_return true;
    // Another card may have been expanded while the write ran, and that one stays open.
    if (m_expandedProviderKey == key)
        setExpandedProviderKey(QString());
    disarmDelete();
    co_return true;
}

ProviderSettingsForm *CustomProviderListState::form() const
{
    return m_form;
}
