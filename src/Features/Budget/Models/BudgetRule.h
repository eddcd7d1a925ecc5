#pragma once

#include "Features/Budget/Models/BudgetScope.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One budget rule. An agent rule's id is the id of the agent it counts; a
// limit of 0 or less means the rule has no limit of that kind.
struct BudgetRule
{
    QString id;
    BudgetScope scope = BudgetScope::Global;
    QString label;
    qint64 tokenLimit = 0;
    double costLimit = 0;
    double warnRatio = 0.8;
    bool enabled = true;

    static BudgetRule defaultGlobal();

    // Strict: every key with its type, or nothing.
    static std::optional<BudgetRule> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const BudgetRule &, const BudgetRule &) = default;
};
