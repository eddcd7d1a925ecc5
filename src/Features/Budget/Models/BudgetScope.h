#pragma once

#include <QString>
#include <optional>

// Whose usage a budget rule counts; stored in the budget file as its raw value.
enum class BudgetScope { Global, Agent };

QString budgetScopeRawValue(BudgetScope scope);
std::optional<BudgetScope> budgetScopeFromRawValue(const QString &rawValue);
