#pragma once

#include "Features/Budget/Models/BudgetRule.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The whole content of the budget file: the rules in the user's order and the
// two notification switches.
struct BudgetConfig
{
    QList<BudgetRule> rules{BudgetRule::defaultGlobal()};
    bool notifyOnWarn = true;
    bool notifyOnOver = true;

    // One bad rule or a missing key discards the whole file.
    static std::optional<BudgetConfig> decode(const QByteArray &json);
    QByteArray encode() const;

    friend bool operator==(const BudgetConfig &, const BudgetConfig &) = default;
};
