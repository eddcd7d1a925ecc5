/*
 * Converts one budget rule to and from a JSON object with seven keys. fromJson fetches the values
 * first and tests them together, so a rule comes out complete or not at all. Only types are tested
 * for the texts and for the cost and ratio numbers: an empty id or a negative limit passes.
 */
#include "Features/Budget/Models/BudgetRule.h"

#include <cmath>
#include <limits>

namespace {

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double bound = 9223372036854775808.0; // 2^63
    // 5.0 passes and 5.5 does not. The bounds are uneven because -2^63 fits a qint64 and 2^63 does
    // not. This has to come before the cast, which is undefined for values out of range.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -bound || number >= bound)
        return std::nullopt;
    return qint64(number);
}

} // namespace

BudgetRule BudgetRule::defaultGlobal()
{
    // Ten million tokens, and no cost limit, since 0 means none.
    return BudgetRule{QStringLiteral("global"), BudgetScope::Global, QStringLiteral("Global"), 10'000'000, 0, 0.8, true};
}

std::optional<BudgetRule> BudgetRule::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue label = object.value(QLatin1String("label"));
    const QJsonValue costLimit = object.value(QLatin1String("costLimit"));
    const QJsonValue warnRatio = object.value(QLatin1String("warnRatio"));
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    const std::optional<BudgetScope> scope = budgetScopeFromRawValue(object.value(QLatin1String("scope")).toString());
    const std::optional<qint64> tokenLimit = wholeNumber(object.value(QLatin1String("tokenLimit")));
    if (!id.isString() || !label.isString() || !costLimit.isDouble() || !warnRatio.isDouble() || !enabled.isBool()
        || !object.value(QLatin1String("scope")).isString() || !scope || !tokenLimit)
        return std::nullopt;
    return BudgetRule{id.toString(), *scope, label.toString(), *tokenLimit, costLimit.toDouble(), warnRatio.toDouble(),
                      enabled.toBool()};
}

QJsonObject BudgetRule::toJson() const
{
    return QJsonObject{
        {QStringLiteral("costLimit"), costLimit},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("scope"), budgetScopeRawValue(scope)},
        {QStringLiteral("tokenLimit"), tokenLimit},
        {QStringLiteral("warnRatio"), warnRatio},
    };
}
