/*
 * Derives what the hosted provider card shows from the settings form and the form's membership
 * manager, storing only the list of permitted models. setForm subscribes to the form, then
 * followMembership subscribes to its manager and ends in refresh, which rebuilds the list and
 * emits stateChanged. The getters read form and manager live, so that one signal makes QML read
 * them again. Those that need a missing form or manager give an empty string, false or 0.
 */
#include "Features/Settings/Providers/HostedProviderCardState.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Settings/ProviderConfiguration/HostedProviderRules.h"
#include "Localization/LocalizedDateFormat.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"

HostedProviderCardState::HostedProviderCardState(QObject *parent)
    : QObject(parent)
    , m_permittedModels(new PresetModelListModel(this))
{
}

void HostedProviderCardState::setForm(ProviderSettingsForm *form)
{
    if (m_form == form)
        return;
    // Without this, edits in the old form would go on refreshing the card.
    if (m_form)
        disconnect(m_form, nullptr, this, nullptr);
    m_form = form;
    if (form) {
        connect(form, &ProviderSettingsForm::editedFieldsChanged, this, &HostedProviderCardState::stateChanged);
        // The form can change its manager, and the subscriptions then have to move along.
        connect(form, &ProviderSettingsForm::membershipManagerChanged, this, &HostedProviderCardState::followMembership);
    }
    followMembership();
    Q_EMIT formChanged();
}

MembershipManager *HostedProviderCardState::membership() const
{
    return m_form ? m_form->membershipManager() : nullptr;
}

void HostedProviderCardState::followMembership()
{
    // The manager subscribed to is remembered separately, because membership() may already return
    // the new one here.
    if (m_followedMembership)
        disconnect(m_followedMembership, nullptr, this, nullptr);
    m_followedMembership = membership();
    if (m_followedMembership) {
        connect(m_followedMembership, &MembershipManager::membershipChanged, this, &HostedProviderCardState::refresh);
        connect(m_followedMembership, &MembershipManager::syncStateChanged, this, &HostedProviderCardState::stateChanged);
        connect(m_followedMembership, &MembershipManager::apiKeysChanged, this, [this] {
            // The key goes into the form before refresh signals, so hasTrimmedKey is read with the
            // new key in place.
            applyAccountKey();
            refresh();
        });
    }
    refresh();
}

void HostedProviderCardState::refresh()
{
    QList<PresetModel> permitted;
    if (m_form) {
        const std::optional<ProviderPreset> preset = m_form->presetManager().findProvider(AppSettingsManager::hostedProviderKey);
        permitted = preset ? preset->models : QList<PresetModel>();
        // Without a manager the preset's models stay unfiltered; without a preset the list is
        // empty.
        if (MembershipManager *manager = membership())
            permitted = manager->filterAllowedQuorvexModels(permitted);
    }
    m_permittedModels->setValues(permitted);
    // Comes after setValues, since the model count and the summary are read from that list.
    Q_EMIT stateChanged();
}

QString HostedProviderCardState::officialModelSummary() const
{
    return HostedProviderRules::officialModelSummary(m_permittedModels->values());
}

bool HostedProviderCardState::hasActiveKey() const
{
    MembershipManager *manager = membership();
    return manager && HostedProviderRules::hasActiveKey(manager->apiKeys());
}

bool HostedProviderCardState::isActive() const
{
    return m_form && m_form->editedActiveServiceSource() == AppSettingsManager::hostedProviderKey;
}

bool HostedProviderCardState::hasTrimmedKey() const
{
    // A key of blanks counts as no key.
    return m_form && !m_form->editedQuorvexApiKey().trimmed().isEmpty();
}

QString HostedProviderCardState::hostedBaseUrl() const
{
    return m_form ? m_form->hostedProviderBaseUrl() : QString();
}

QUrl HostedProviderCardState::websiteUrl()
{
    // An empty URL stands in when no endpoint is available.
    return AccountApi::endpoint(QStringLiteral("/")).value_or(QUrl());
}

void HostedProviderCardState::applyAccountKey()
{
    MembershipManager *manager = membership();
    if (!m_form || !manager)
        return;
    // When no key is active, whatever the user typed in the field is kept.
    if (const std::optional<QString> key = HostedProviderRules::lastActiveKey(manager->apiKeys()))
        m_form->setEditedQuorvexApiKey(*key);
}

bool HostedProviderCardState::toggleOfficialProviderExpansion(bool isExpanded)
{
    if (!m_form)
        return isExpanded;
    // Read before the next line changes the source that isActive() compares.
    const bool wasActive = isActive();
    m_form->setEditedActiveServiceSource(AppSettingsManager::hostedProviderKey);
    // Without a key the selection stays an edit in the form and is not saved here.
    if (!wasActive && hasTrimmedKey())
        m_form->startPersistProviderConfiguration(false);
    // An active, expanded card returns false; a card that was not active returns true even if
    // isExpanded was already true.
    return wasActive ? !isExpanded : true;
}

bool HostedProviderCardState::hasMembership() const
{
    MembershipManager *manager = membership();
    return manager && manager->membership().has_value();
}

bool HostedProviderCardState::isSyncing() const
{
    MembershipManager *manager = membership();
    return manager && manager->syncState().kind() == SyncState::Kind::Syncing;
}

QString HostedProviderCardState::syncErrorMessage() const
{
    MembershipManager *manager = membership();
    return manager ? manager->syncState().message() : QString();
}

QString HostedProviderCardState::planName() const
{
    MembershipManager *manager = membership();
    return manager && manager->membership() ? membershipLevelRawValue(manager->membership()->level).toUpper() : QString();
}

int HostedProviderCardState::planRank() const
{
    MembershipManager *manager = membership();
    // The rank is the level's enum value, so reordering the enumerators would change it. No
    // membership gives 0 as well, the same as the lowest rank; hasMembership tells the two apart.
    return manager && manager->membership() ? int(manager->membership()->level) : 0;
}

QString HostedProviderCardState::expiryText() const
{
    MembershipManager *manager = membership();
    // Each test protects the next dereference, so the order matters. A plan without an expiry date
    // gives an empty text.
    if (!manager || !manager->membership() || !manager->membership()->expiresAt)
        return QString();
    // Converted to local time before the date is taken: 23:30 UTC on 1 January is shown as 2
    // January at UTC+2.
    return LocalizedDateFormat::abbreviated(manager->membership()->expiresAt->toLocalTime().date());
}

void HostedProviderCardState::syncProfile()
{
    // Nothing is awaited; the manager's signals connected in followMembership update the card.
    if (MembershipManager *manager = membership())
        manager->startSyncProfile();
}

ProviderSettingsForm *HostedProviderCardState::form() const
{
    return m_form;
}
