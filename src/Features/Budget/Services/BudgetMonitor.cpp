/*
 * Runs a budget refresh as a coroutine that suspends twice: once for the session totals, once for
 * billing. Between the two it rereads the budget file, republishes the rules and evaluates them,
 * in that order, so the rules shown and the snapshots come from the same configuration. Snapshots
 * are published before billing starts, so a slow billing fetch doesn't hold them back.
 */
#include "Features/Budget/Services/BudgetMonitor.h"

#include "Features/Budget/Services/BudgetService.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(budgetLog, "com.orvane.installer.Budget")
}

BudgetMonitor::BudgetMonitor(BudgetMonitorOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_service(new BudgetService(this))
{
}

// Two refreshes may overlap: the one that evaluates last leaves its snapshots.
QCoro::Task<> BudgetMonitor::load()
{
    // The monitor may be destroyed while the coroutine is suspended, so this is checked after the
    // first await, before a member is touched.
    QPointer<BudgetMonitor> self = this;
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Auto-refreshing budgets at %1")
                                       .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
    m_isLoading = true;
    Q_EMIT snapshotsChanged();

    auto sessions = m_operations.loadSessionsSummary();
    const std::optional<SessionsSummary> summary = co_await std::move(sessions);
    if (!self)
        co_return;

    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Loaded sessions: %1 tokens")
                                       .arg(summary ? summary->totalTokens : 0);
    m_service->loadConfig();
    syncRules();
    m_snapshots = m_service->evaluate(summary, m_operations.configuredModels());
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Updated %1 budget snapshots")
                                       .arg(m_snapshots.size());
    m_isLoading = false;
    Q_EMIT snapshotsChanged();

    auto billing = m_operations.refreshBilling();
    // No member is used after this await, so it needs no second check.
    co_await std::move(billing);
}

void BudgetMonitor::syncRules()
{
    m_rules = m_service->config().rules;
    Q_EMIT rulesChanged();
}
