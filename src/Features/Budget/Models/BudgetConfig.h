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

    struct Read;
    // None when the file is no JSON object, lacks "rules" or holds a switch
    // that is no boolean; a missing switch takes its default. A rule that
    // does not decode is left out and its place noted.
    static std::optional<Read> read(const QByteArray &json);
    QByteArray encode() const;

    friend bool operator==(const BudgetConfig &, const BudgetConfig &) = default;
};

struct BudgetConfig::Read
{
    BudgetConfig config;
    // Where in "rules" each rule that did not decode was.
    QList<qsizetype> skippedRules;
};
