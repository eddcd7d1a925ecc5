/*
 * Turns the state of a MembershipManager into a plan line and key cards. Setting the manager moves
 * the connections over and refreshes everything; from then on the manager's signals drive the
 * updates. The plan getters read the manager on each call, while the cards are filled anew from
 * its records, keys and membership.
 */
#include "Features/Settings/Account/BillingPageViewModel.h"

#include "Core/Auth/MembershipManager.h"
#include "Localization/I18n.h"

BillingPageViewModel::BillingPageViewModel(QObject *parent)
    : QObject(parent)
{
}

MembershipManager *BillingPageViewModel::membershipManager() const
{
    return m_manager;
}

void BillingPageViewModel::setMembershipManager(MembershipManager *manager)
{
    if (m_manager == manager)
        return;
    // Without this the former manager would go on refreshing a page that shows another one. It
    // also drops the lambda below, which has this object as its context.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager) {
        connect(manager, &MembershipManager::membershipChanged, this, [this] {
            // The cards show the plan's models, so they are rebuilt before listeners hear of the
            // new plan.
            rebuildCards();
            Q_EMIT planChanged();
        });
        connect(manager, &MembershipManager::keysBillingChanged, this, &BillingPageViewModel::rebuildCards);
        connect(manager, &MembershipManager::apiKeysChanged, this, &BillingPageViewModel::rebuildCards);
        connect(manager, &MembershipManager::isBillingLoadingChanged, this, &BillingPageViewModel::isLoadingChanged);
    }
    // Runs for a null manager too, which empties the cards.
    rebuildCards();
    Q_EMIT membershipManagerChanged();
    Q_EMIT planChanged();
    Q_EMIT isLoadingChanged();
}

bool BillingPageViewModel::hasPlan() const
{
    // The QPointer turns null when the manager is destroyed, so the page falls back to having no
    // plan.
    return m_manager && m_manager->membership().has_value();
}

BillingPageViewModel::PlanBadge BillingPageViewModel::planBadge() const
{
    if (!hasPlan())
        return FreeBadge;
    switch (m_manager->membership()->level) {
    case MembershipLevel::Max:
        return MaxBadge;
    case MembershipLevel::Pro:
        return ProBadge;
    case MembershipLevel::Free:
        break;
    }
    return FreeBadge;
}

QString BillingPageViewModel::planBadgeText() const
{
    switch (planBadge()) {
    case MaxBadge:
        return QStringLiteral("MAX");
    case ProBadge:
        return QStringLiteral("PRO");
    case FreeBadge:
        break;
    }
    return QStringLiteral("FREE");
}

QString BillingPageViewModel::expiryText() const
{
    // hasPlan comes first because it guards the access to the membership; a plan without an expiry
    // gives an empty text.
    if (!hasPlan() || !m_manager->membership()->expiresAt)
        return {};
    // The plan's expiry follows the language chosen in the app.
    const QLocale locale = I18n::currentLocale();
    // The day is the user's own: an expiry at 23:30 UTC shows the next day's date at UTC+1.
    const QString date = locale.toString(m_manager->membership()->expiresAt->toLocalTime().date(), QLocale::ShortFormat);
    return I18n::format(QStringLiteral("billing.expires"), std::nullopt, {date});
}

bool BillingPageViewModel::isLoading() const
{
    return m_manager && m_manager->isBillingLoading();
}

void BillingPageViewModel::load()
{
    if (m_manager)
        m_manager->startFetchKeysBilling();
}

void BillingPageViewModel::rebuildCards()
{
    if (!m_manager) {
        m_keyCards.setRecords({}, {}, {});
        return;
    }
    // The full keys go along so that the cards can recognise and mask them.
    QStringList fullKeys;
    for (const ApiKeyInfo &key : m_manager->apiKeys())
        fullKeys.append(key.fullKey);
    const QStringList planModels = m_manager->membership() ? m_manager->membership()->models : QStringList();
    m_keyCards.setRecords(m_manager->keysBilling(), planModels, fullKeys, I18n::currentLocale());
}
