#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Budget/Services/AgentSessionReset.h"
#include "Features/Sessions/State/SessionNavigationState.h"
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
    m_budgetService->loadConfig();
    syncBudgetRules();
    m_budgetSnapshots = m_budgetService->evaluate(summary, m_settings->settings().configuredModels);
    m_budgetPage->setSnapshots(m_budgetSnapshots);
    qCInfo(budgetLog).noquote() << QStringLiteral("[DashboardViewModel] Updated %1 budget snapshots")
                                       .arg(m_budgetSnapshots.size());
    m_isLoadingBudgets = false;
    Q_EMIT budgetSnapshotsChanged();

    if (QPointer<MembershipManager> membership = membershipManager()) {
        auto billing = membership->fetchKeysBilling();
        co_await std::move(billing);
    }
}

void DashboardViewModel::syncBudgetRules()
{
    m_budgetRules = m_budgetService->config().rules;
    m_budgetPage->setRules(m_budgetRules);
}

void DashboardViewModel::refreshBudgets()
{
    loadBudgets();
}

void DashboardViewModel::toggleBudgetRule(const QString &ruleId)
{
    m_budgetService->toggleRule(ruleId);
    syncBudgetRules();
    loadBudgets();
}

// Removes every rule with the id, the global rule included.
void DashboardViewModel::deleteBudgetRule(const QString &ruleId)
{
    m_budgetService->removeRules(ruleId);
    syncBudgetRules();
    loadBudgets();
}

void DashboardViewModel::requestAgentSessionReset(const QString &agentId)
{
    resetAgentSession(agentId);
}

QCoro::Task<> DashboardViewModel::resetAgentSession(const QString &agentId)
{
    AgentSessionReset::removeSessionFiles(agentId);
    auto refresh = loadBudgets();
    co_await std::move(refresh);
}

AddBudgetRuleSheetModel *DashboardViewModel::makeAddBudgetRuleSheet()
{
    if (m_budgetRuleSheet)
        m_budgetRuleSheet->deleteLater();
    loadAvailableAgents();
    auto *sheet = new AddBudgetRuleSheetModel(m_budgetService, sessionState()->availableAgents(), this);
    connect(sheet, &AddBudgetRuleSheetModel::rulesChanged, this, [this] {
        syncBudgetRules();
        loadBudgets();
    });
    m_budgetRuleSheet = sheet;
    return sheet;
}

EditBudgetRuleSheetModel *DashboardViewModel::makeEditBudgetRuleSheet(const QString &ruleId)
{
    const QList<BudgetRule> &rules = m_budgetService->config().rules;
    const auto rule = std::find_if(rules.cbegin(), rules.cend(), [&ruleId](const BudgetRule &entry) { return entry.id == ruleId; });
    if (rule == rules.cend())
        return nullptr;
    if (m_budgetRuleSheet)
        m_budgetRuleSheet->deleteLater();
    auto *sheet = new EditBudgetRuleSheetModel(m_budgetService, *rule, this);
    connect(sheet, &EditBudgetRuleSheetModel::rulesChanged, this, [this] {
        syncBudgetRules();
        loadBudgets();
    });
    m_budgetRuleSheet = sheet;
    return sheet;
}
