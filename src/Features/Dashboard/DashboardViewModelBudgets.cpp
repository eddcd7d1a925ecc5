#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/AuthManager.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(budgetLog, "com.orvane.installer.Budget")
}

AuthManager *DashboardViewModel::authManager() const
{
    return m_authManager;
}

void DashboardViewModel::setAuthManager(AuthManager *manager)
{
    if (m_authManager == manager)
        return;
    m_authManager = manager;
    Q_EMIT authManagerChanged();
}

// Budget rules are not kept yet, so a refresh has no rule to evaluate and
// publishes the empty list the shortcut menu reads as "no local budget rule".
QCoro::Task<> DashboardViewModel::loadBudgets()
{
    m_isLoadingBudgets = true;
    Q_EMIT budgetSnapshotsChanged();
    m_budgetSnapshots.clear();
    m_isLoadingBudgets = false;
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Updated %1 budget snapshots")
                                       .arg(m_budgetSnapshots.size());
    Q_EMIT budgetSnapshotsChanged();
    co_return;
}
