/*
 * Holds the text a user edits for one budget rule and turns it back into a rule on save.
 * BudgetRuleForm converts both ways: the constructor fills the fields from the rule, and save()
 * merges them into the kept copy and passes the result to the service.
 */
#include "Features/Budget/ViewModels/EditBudgetRuleSheetModel.h"

#include "Features/Budget/Models/BudgetRuleForm.h"
#include "Features/Budget/Services/BudgetService.h"

EditBudgetRuleSheetModel::EditBudgetRuleSheetModel(BudgetService *service, const BudgetRule &rule, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_rule(rule)
{
    const BudgetRuleForm::EditFields fields = BudgetRuleForm::editFields(rule);
    m_label = fields.label;
    m_tokenLimitText = fields.tokenLimit;
    m_costLimitText = fields.costLimit;
    m_warnPercentText = fields.warnPercent;
}

void EditBudgetRuleSheetModel::setLabel(const QString &label)
{
    // Stopping on equal text keeps a two-way QML binding from signalling in circles.
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT formChanged();
}

void EditBudgetRuleSheetModel::setTokenLimitText(const QString &text)
{
    if (m_tokenLimitText == text)
        return;
    m_tokenLimitText = text;
    Q_EMIT formChanged();
}

void EditBudgetRuleSheetModel::setWarnPercentText(const QString &text)
{
    if (m_warnPercentText == text)
        return;
    m_warnPercentText = text;
    Q_EMIT formChanged();
}

void EditBudgetRuleSheetModel::save()
{
    // Without the service nothing is stored, so rulesChanged is not sent either.
    if (!m_service)
        return;
    m_service->updateRule(BudgetRuleForm::editedRule(
        m_rule, {m_label, m_tokenLimitText, m_costLimitText, m_warnPercentText}));
    Q_EMIT rulesChanged();
}
