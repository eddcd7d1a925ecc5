/*
 * Maps the two scopes to their stored names and back; the match is exact, so "Global" with a
 * capital gives nothing.
 */
#include "Features/Budget/Models/BudgetScope.h"

QString budgetScopeRawValue(BudgetScope scope)
{
    return scope == BudgetScope::Agent ? QStringLiteral("agent") : QStringLiteral("global");
}

std::optional<BudgetScope> budgetScopeFromRawValue(const QString &rawValue)
{
    if (rawValue == QLatin1String("global"))
        return BudgetScope::Global;
    if (rawValue == QLatin1String("agent"))
        return BudgetScope::Agent;
    return std::nullopt;
}
