/*
 * Adds up key billing records into one spend and budget figure and chooses between that sum and
 * the cached one. Records count as remote data when the loaded flag is set or the list is not
 * empty, so an account known to have no keys is loaded too. The overloads taking a manager only
 * read its two values and forward them.
 */
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"

#include "Core/Auth/MembershipManager.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshotCache.h"

SettingsShortcutBillingSnapshot SettingsShortcutBillingSnapshot::remote(const QList<KeyBillingInfo> &keysBilling,
                                                                        const QDateTime &now)
{
    SettingsShortcutBillingSnapshot snapshot;
    snapshot.hasLoadedRemoteValue = true;
    snapshot.updatedAt = now;
    // A loaded snapshot without spend makes saveOrClear drop the stored figure.
    if (keysBilling.isEmpty())
        return snapshot;
    double spend = 0;
    std::optional<double> maxBudget;
    for (const KeyBillingInfo &record : keysBilling) {
        spend += record.spend;
        // The total stays unset until a key brings a budget. Budgets of 10, none and 5 give 15,
        // while the spend of all three keys is counted.
        if (record.maxBudget)
            maxBudget = maxBudget.value_or(0) + *record.maxBudget;
    }
    snapshot.spend = spend;
    snapshot.maxBudget = maxBudget;
    return snapshot;
}

SettingsShortcutBillingSnapshot SettingsShortcutBillingSnapshot::current(bool hasLoadedKeysBilling,
                                                                         const QList<KeyBillingInfo> &keysBilling,
                                                                         const std::optional<QString> &cacheIdentity)
{
    if (hasLoadedKeysBilling || !keysBilling.isEmpty())
        return remote(keysBilling);
    return SettingsShortcutBillingSnapshotCache::load(cacheIdentity).value_or(unavailable());
}

void SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(bool hasLoadedKeysBilling,
                                                                const QList<KeyBillingInfo> &keysBilling,
                                                                const std::optional<QString> &cacheIdentity)
{
    // Without this return, an empty list before the first load would produce a loaded snapshot and
    // erase the cached figure.
    if (!hasLoadedKeysBilling && keysBilling.isEmpty())
        return;
    SettingsShortcutBillingSnapshotCache::saveOrClear(remote(keysBilling), cacheIdentity);
}

SettingsShortcutBillingSnapshot SettingsShortcutBillingSnapshot::current(const MembershipManager *manager,
                                                                         const std::optional<QString> &cacheIdentity)
{
    // No manager counts as nothing loaded, so the cached figure is used.
    if (!manager)
        return current(false, {}, cacheIdentity);
    return current(manager->hasLoadedKeysBilling(), manager->keysBilling(), cacheIdentity);
}

void SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(const MembershipManager *manager,
                                                                const std::optional<QString> &cacheIdentity)
{
    if (manager)
        persistCurrentRemoteValue(manager->hasLoadedKeysBilling(), manager->keysBilling(), cacheIdentity);
}
