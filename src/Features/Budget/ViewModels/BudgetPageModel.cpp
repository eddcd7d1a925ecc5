/*
 * Splits each published list of snapshots into a global overview and the agent rows, and passes
 * the rules on to their own list. The global getters format one stored snapshot on demand and fall
 * back to empty text, zero or Ok when there is none. Both setters update the data first and signal
 * last, because views read the getters again on the signal.
 */
#include "Features/Budget/ViewModels/BudgetPageModel.h"

#include "Features/Budget/Models/BudgetFormat.h"
#include "Features/Budget/ViewModels/AgentBudgetListModel.h"
#include "Features/Budget/ViewModels/BudgetRuleListModel.h"

#include <QCoreApplication>

BudgetPageModel::BudgetPageModel(QObject *parent)
    : QObject(parent)
    , m_agentBudgets(new AgentBudgetListModel(this))
    , m_rules(new BudgetRuleListModel(this))
{
}

// Only the first global snapshot counts when a hand-edited file holds several.
void BudgetPageModel::setSnapshots(const QList<BudgetSnapshot> &snapshots)
{
    const auto global = std::find_if(snapshots.cbegin(), snapshots.cend(),
                                     [](const BudgetSnapshot &snapshot) { return snapshot.scope == BudgetScope::Global; });
    // Cleared when no global rule is enabled, so the overview doesn't keep old figures.
    m_global = global != snapshots.cend() ? std::optional(*global) : std::nullopt;
    m_hasAgentBudgets = std::any_of(snapshots.cbegin(), snapshots.cend(),
                                    [](const BudgetSnapshot &snapshot) { return snapshot.scope == BudgetScope::Agent; });
    m_agentBudgets->setSnapshots(snapshots);
    Q_EMIT snapshotsChanged();
}

void BudgetPageModel::setRules(const QList<BudgetRule> &rules)
{
    m_rules->setRules(rules);
    Q_EMIT rulesChanged();
}

QString BudgetPageModel::globalUsedText() const
{
    return m_global ? BudgetFormat::tokenCount(m_global->tokensUsed) : QString();
}

QString BudgetPageModel::globalLimitText() const
{
    if (!m_global)
        return {};
    // Zero means no limit here, as it does in grading.
    if (m_global->tokenLimit < 1)
        return QCoreApplication::translate("BudgetOverviewSection", "No Limit");
    return BudgetFormat::tokenCount(m_global->tokenLimit);
}

QString BudgetPageModel::globalPercentText() const
{
    return m_global ? BudgetFormat::percent(m_global->tokenPercent) : QString();
}

double BudgetPageModel::globalPercent() const
{
    return m_global ? m_global->tokenPercent : 0;
}

BudgetPageModel::Status BudgetPageModel::globalStatus() const
{
    // This is the status for tokens alone, matching the token figures beside it; the agent rows
    // use the overall status, which includes cost. The cast needs both enums to keep the same
    // values.
    return m_global ? Status(m_global->tokenStatus) : Ok;
}

bool BudgetPageModel::globalHasLimit() const
{
    return m_global && m_global->tokenLimit > 0;
}

bool BudgetPageModel::hasRules() const
{
    // Counts the rows of the list model, so setRules() must fill it before it emits rulesChanged.
    return m_rules->rowCount() > 0;
}
