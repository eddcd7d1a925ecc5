/*
 * Refreshes the budgets: it reloads the session totals, reads the budget configuration, evaluates
 * it against those totals and publishes the snapshots, then asks for the key billing if there is a
 * membership manager. Listeners hear of the snapshots twice per refresh, first when the loading
 * mark goes up with the old snapshots still in place, then when the new ones are set.
 */
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QDateTime>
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

// The only place budgets are evaluated and notices posted; there is no timer.
// Two refreshes may overlap: the one that evaluates last leaves its snapshots.
QCoro::Task<> DashboardViewModel::loadBudgets()
{
    QPointer<DashboardViewModel> self = this;
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Auto-refreshing budgets at %1")
                                       .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
    m_isLoadingBudgets = true;
    Q_EMIT budgetSnapshotsChanged();

    auto sessions = loadSessionsSummary();
    co_await std::move(sessions);
    if (!self)
        co_return;

    const std::optional<SessionsSummary> &summary = m_statusSummaryViewModel->sessionsSummary();
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Loaded sessions: %1 tokens")
                                       .arg(summary ? summary->totalTokens : 0);
    // The configuration is read before the rules are copied out of it, so the published rules are
    // the ones just loaded.
    m_budgetService->loadConfig();
    syncBudgetRules();
    m_budgetSnapshots = m_budgetService->evaluate(summary, m_settings->settings().configuredModels);
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Updated %1 budget snapshots")
                                       .arg(m_budgetSnapshots.size());
    // Cleared before the billing request, so a slow billing answer does not keep the budgets
    // marked as loading.
    m_isLoadingBudgets = false;
    Q_EMIT budgetSnapshotsChanged();

    if (QPointer<MembershipManager> membership = membershipManager()) {
        auto billing = membership->fetchKeysBilling();
        // No member is used after this wait, so the dashboard needs no further check.
        co_await std::move(billing);
    }
}

void DashboardViewModel::syncBudgetRules()
{
    m_budgetRules = m_budgetService->config().rules;
    Q_EMIT budgetRulesChanged();
}
