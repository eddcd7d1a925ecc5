#pragma once

#include "Features/Budget/Models/BudgetRule.h"

#include <QSet>
#include <QString>
#include <optional>

// What the add and edit sheets make of their texts. Unparsable numbers are not
// reported: they take the defaults (token limit 0, warning ratio 0.8, cost 0).
namespace BudgetRuleForm {

// An optional sign and ASCII digits only, within the signed 64-bit range.
std::optional<qint64> parseWholeNumber(const QString &text);
// The whole text read by strtod in the "C" locale; no leading white space.
std::optional<double> parseDecimal(const QString &text);

qint64 tokenLimit(const QString &text);
double warnRatio(const QString &percentText);
double costLimit(const QString &text);

// "global" for the global scope, else the agent id without surrounding spaces and tabs.
QString effectiveId(BudgetScope scope, const QString &agentId);
// Empty when the id can be added.
QString validationMessage(const QString &effectiveId, const QSet<QString> &existingIds);

struct EditFields
{
    QString label;
    QString tokenLimit;
    QString costLimit;
    QString warnPercent;
};
EditFields editFields(const BudgetRule &rule);
BudgetRule editedRule(const BudgetRule &rule, const EditFields &fields);

} // namespace BudgetRuleForm
