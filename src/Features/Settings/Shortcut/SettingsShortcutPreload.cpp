/*
 * Loads only what is still empty, budgets before billing, and then passes the membership manager
 * and the user's identity on so that the billing value is persisted.
 */
#include "Features/Settings/Shortcut/SettingsShortcutPreload.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"

namespace SettingsShortcutPreload {

QCoro::Task<> run(QPointer<BudgetMonitor> budgets, QPointer<MembershipManager> membership,
                  QPointer<AuthManager> auth)
{
    if (!budgets)
        co_return;
    if (budgets->snapshots().isEmpty()) {
        auto loading = budgets->load();
        co_await std::move(loading);
        // The monitor may be destroyed during the await; its loss ends the whole run, billing
        // included.
        if (!budgets)
            co_return;
    }
    if (membership && membership->keysBilling().isEmpty()) {
        auto billing = membership->fetchKeysBilling();
        co_await std::move(billing);
        if (!budgets)
            co_return;
    }
    // Membership may be null here and is passed on as such; without an auth manager the identity
    // is nullopt.
    SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(membership.data(),
                                                               auth ? auth->userIdentity() : std::nullopt);
}

} // namespace SettingsShortcutPreload
