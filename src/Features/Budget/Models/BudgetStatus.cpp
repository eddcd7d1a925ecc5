/*
 * Maps statuses to text and back, and picks the more severe of two.
 */
#include "Features/Budget/Models/BudgetStatus.h"

#include <algorithm>

QString budgetStatusRawValue(BudgetStatus status)
{
    switch (status) {
    case BudgetStatus::Ok:
        return QStringLiteral("ok");
    case BudgetStatus::Warn:
        return QStringLiteral("warn");
    case BudgetStatus::Over:
        return QStringLiteral("over");
    }
    return QStringLiteral("ok");
}

std::optional<BudgetStatus> budgetStatusFromRawValue(const QString &rawValue)
{
    // Searching through the forward mapping keeps both directions in step; a new status must join
    // this list.
    for (const BudgetStatus status : {BudgetStatus::Ok, BudgetStatus::Warn, BudgetStatus::Over}) {
        if (budgetStatusRawValue(status) == rawValue)
            return status;
    }
    return std::nullopt;
}

BudgetStatus worseBudgetStatus(BudgetStatus first, BudgetStatus second)
{
    // Compares by declaration order, so the enumerators must stay sorted by severity.
    return std::max(first, second);
}
