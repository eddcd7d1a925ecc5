/*
 * Loads the budgets and then the keys' billing, each only while it is still empty, and finally
 * passes the billing manager and the user's identity on to be persisted.
 */
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"

#include <QPointer>

QCoro::Task<> DashboardViewModel::preloadSettingsShortcutData()
{
    // This object can be destroyed during either wait, so the guarded pointer is checked before
    // any member is used again.
    QPointer<DashboardViewModel> self(this);
    if (m_budgetSnapshots.isEmpty()) {
        auto budgets = loadBudgets();
        co_await std::move(budgets);
        if (!self)
            co_return;
    }
    QPointer<MembershipManager> membership = membershipManager();
    if (membership && membership->keysBilling().isEmpty()) {
        auto billing = membership->fetchKeysBilling();
        co_await std::move(billing);
        if (!self)
            co_return;
    }
    const AuthManager *auth = authManager();
    SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(membership.data(),
                                                               auth ? auth->userIdentity() : std::nullopt);
}
