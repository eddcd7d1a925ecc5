#pragma once

#include "Features/Budget/Models/BudgetScope.h"
#include "Features/Budget/Models/BudgetStatus.h"

#include <QString>

// One enabled budget rule evaluated at one moment; never stored. The percents
// are fractions (1.0 is 100 %), 0 when the rule has no limit of that kind.
struct BudgetSnapshot
{
    QString id;
    QString label;
    BudgetScope scope = BudgetScope::Global;
    qint64 tokensUsed = 0;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    double estimatedCost = 0;
    qint64 tokenLimit = 0;
    double costLimit = 0;
    double warnRatio = 0.8;
    BudgetStatus tokenStatus = BudgetStatus::Ok;
    BudgetStatus costStatus = BudgetStatus::Ok;
    BudgetStatus overallStatus = BudgetStatus::Ok;
    double tokenPercent = 0;
    double costPercent = 0;

    friend bool operator==(const BudgetSnapshot &, const BudgetSnapshot &) = default;
};
