/*
 * Presents the budget rules to QML as a flat list, one row per rule and one role per shown value.
 * setRules() hands the stored and the new list to KeyedRowsUpdate, and data() then answers from
 * the stored list. Scope and token limit are turned into a flag and a display text when read, not
 * stored.
 */
#include "Features/Budget/ViewModels/BudgetRuleListModel.h"

#include "Features/Budget/Models/BudgetFormat.h"
#include "Localization/I18n.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <QCoreApplication>

namespace {

// "Token: 1.5K", "No limit set" for 0, nothing for a negative limit.
QString tokenLimitText(qint64 limit)
{
    if (limit > 0)
        return I18n::t(QStringLiteral("budget.token.prefix"), QStringLiteral("Token: ")) + BudgetFormat::tokenCount(limit);
    if (limit == 0)
        return QCoreApplication::translate("BudgetRulesSection", "No limit set");
    return {};
}

} // namespace

BudgetRuleListModel::BudgetRuleListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int BudgetRuleListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : int(m_rules.size());
}

QVariant BudgetRuleListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, out of range or of another model, so the at() below stays
    // within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BudgetRule &rule = m_rules.at(index.row());
    switch (role) {
    case RuleIdRole:
        return rule.id;
    case LabelRole:
        return rule.label;
    case IsGlobalRole:
        return rule.scope == BudgetScope::Global;
    case IsEnabledRole:
        return rule.enabled;
    case TokenLimitTextRole:
        return tokenLimitText(rule.tokenLimit);
    default:
        return {};
    }
}

QHash<int, QByteArray> BudgetRuleListModel::roleNames() const
{
    return {{RuleIdRole, "ruleId"},
            {LabelRole, "label"},
            {IsGlobalRole, "isGlobal"},
            {IsEnabledRole, "isEnabled"},
            {TokenLimitTextRole, "tokenLimitText"}};
}

void BudgetRuleListModel::setRules(const QList<BudgetRule> &rules)
{
    // The rule id is the row key: it tells an edited rule from a different one.
    KeyedRowsUpdate::apply(*this, m_rules, rules, [](const BudgetRule &rule) { return rule.id; });
}
