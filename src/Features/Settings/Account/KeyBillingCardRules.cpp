/*
 * Works out how a billing card presents spend, key and models, from plain values alone. The spend
 * rules share one ratio, which is empty without a positive budget, and each picks its own answer
 * for that case.
 */
#include "Features/Settings/Account/KeyBillingCardRules.h"

#include <algorithm>

namespace KeyBillingCardRules {

namespace {

std::optional<double> spendRatio(double spend, std::optional<double> maxBudget)
{
    // A budget of zero or less counts as none, which also keeps the division below from a zero
    // divisor.
    if (!maxBudget || *maxBudget <= 0)
        return std::nullopt;
    return spend / *maxBudget;
}

constexpr qsizetype maskedHead = 7;
constexpr qsizetype maskedTail = 4;

} // namespace

SpendStatus spendStatus(double spend, std::optional<double> maxBudget)
{
    const std::optional<double> ratio = spendRatio(spend, maxBudget);
    if (!ratio)
        return SpendStatus::Ok;
    // Reaching the budget already counts as over: 10 of 10 gives 1.0. A spend of 8 gives 0.8 and a
    // warning, 7.99 is still Ok.
    if (*ratio >= 1.0)
        return SpendStatus::OverBudget;
    return *ratio >= 0.8 ? SpendStatus::Warning : SpendStatus::Ok;
}

qint64 percentage(double spend, std::optional<double> maxBudget)
{
    const std::optional<double> ratio = spendRatio(spend, maxBudget);
    // The cast cuts off instead of rounding: 2 of 3 gives 66.
    return ratio ? static_cast<qint64>(std::min(*ratio, 1.0) * 100.0) : 0;
}

double barFillFraction(double spend, std::optional<double> maxBudget)
{
    const std::optional<double> ratio = spendRatio(spend, maxBudget);
    // A negative spend leaves the bar empty.
    return ratio ? std::clamp(*ratio, 0.0, 1.0) : 0.0;
}

bool hasStatusBorder(double spend, std::optional<double> maxBudget)
{
    return spendStatus(spend, maxBudget) != SpendStatus::Ok;
}

QStringList modelsToShow(const QStringList &membershipModels, const QStringList &keyModels)
{
    return membershipModels.isEmpty() ? keyModels : membershipModels;
}

QString maskedKeyText(const QString &key, const QStringList &fullKeys)
{
    // Text that is not exactly one of the full keys, such as an ordinary name, comes back
    // unchanged.
    if (key.isEmpty() || !fullKeys.contains(key))
        return key;
    // Too short to keep both ends without showing all of it.
    if (key.size() <= maskedHead + maskedTail)
        return QString(key.size(), QLatin1Char('*'));
    // Only keys of 12 characters or more get here, so at least one character is left out.
    return key.left(maskedHead) + QStringLiteral("…") + key.right(maskedTail);
}

QString statusWord(SpendStatus status)
{
    switch (status) {
    case SpendStatus::OverBudget:
        return QStringLiteral("Over Budget");
    case SpendStatus::Warning:
        return QStringLiteral("Warning");
    case SpendStatus::Ok:
        break;
    }
    return QStringLiteral("Status OK");
}

} // namespace KeyBillingCardRules
