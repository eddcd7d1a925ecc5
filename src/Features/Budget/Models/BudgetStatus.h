#pragma once

#include <QString>
#include <optional>

// How far a budget rule's usage is towards its limit; the enumerators are in order of severity.
enum class BudgetStatus { Ok, Warn, Over };

QString budgetStatusRawValue(BudgetStatus status);
std::optional<BudgetStatus> budgetStatusFromRawValue(const QString &rawValue);
BudgetStatus worseBudgetStatus(BudgetStatus first, BudgetStatus second);
