/*
 * Carries out the budget page's actions, sending rule changes to BudgetService and refreshes,
 * publishing and agent loading to the host's BudgetPageOperations. Toggling, deleting and the
 * rulesChanged signal of either sheet all end in rulesChanged(), which publishes the rules before
 * it starts a refresh. A session reset or a plain refresh leaves the rules alone and so publishes
 * nothing.
 */
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"

#include "Features/Budget/Services/AgentSessionReset.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Budget/ViewModels/AddBudgetRuleSheetModel.h"
#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/EditBudgetRuleSheetModel.h"

#include <algorithm>

BudgetPageViewModel::BudgetPageViewModel(BudgetService *service, BudgetPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_operations(std::move(operations))
    , m_contents(new BudgetPageModel(this))
{
}

void BudgetPageViewModel::setLoadingBudgets(bool loading)
{
    if (m_isLoadingBudgets == loading)
        return;
    m_isLoadingBudgets = loading;
    Q_EMIT isLoadingBudgetsChanged();
}

// The id is taken by value because a reference parameter could dangle once the coroutine suspends.
// No member is touched after the await.
QCoro::Task<> BudgetPageViewModel::resetAgentSession(QString agentId)
{
    AgentSessionReset::removeSessionFiles(agentId);
    auto refresh = m_operations.refresh();
    co_await std::move(refresh);
}

void BudgetPageViewModel::refreshBudgets()
{
    m_operations.refresh();
}

void BudgetPageViewModel::toggleBudgetRule(const QString &ruleId)
{
    m_service->toggleRule(ruleId);
    rulesChanged();
}

void BudgetPageViewModel::deleteBudgetRule(const QString &ruleId)
{
    m_service->removeRules(ruleId);
    rulesChanged();
}

void BudgetPageViewModel::requestAgentSessionReset(const QString &agentId)
{
    resetAgentSession(agentId);
}

AddBudgetRuleSheetModel *BudgetPageViewModel::makeAddBudgetRuleSheet()
{
    // Being a child of this object, the sheet stays under C++ ownership when the invokable hands
    // it to QML.
    auto *sheet = new AddBudgetRuleSheetModel(m_service, m_operations.loadAgents(), this);
    connect(sheet, &AddBudgetRuleSheetModel::rulesChanged, this, &BudgetPageViewModel::rulesChanged);
    replaceSheet(sheet);
    return sheet;
}

EditBudgetRuleSheetModel *BudgetPageViewModel::makeEditBudgetRuleSheet(const QString &ruleId)
{
    const QList<BudgetRule> &rules = m_service->config().rules;
    const auto rule = std::find_if(rules.cbegin(), rules.cend(), [&ruleId](const BudgetRule &entry) { return entry.id == ruleId; });
    // An unknown id returns before replaceSheet(), so the sheet made earlier stays in place.
    if (rule == rules.cend())
        return nullptr;
    auto *sheet = new EditBudgetRuleSheetModel(m_service, *rule, this);
    connect(sheet, &EditBudgetRuleSheetModel::rulesChanged, this, &BudgetPageViewModel::rulesChanged);
    replaceSheet(sheet);
    return sheet;
}

void BudgetPageViewModel::rulesChanged()
{
    m_operations.publishRules();
    m_operations.refresh();
}

void BudgetPageViewModel::replaceSheet(QObject *sheet)
{
    // deleteLater() keeps the old sheet alive until control is back in the event loop, so a
    // handler still running on it can finish. The QPointer reads as null if that sheet is already
    // gone.
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = sheet;
}
