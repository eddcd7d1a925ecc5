/*
 * Turns the billing snapshot and the budget list into short texts and optional meter values,
 * without keeping any state. The budget functions both start from the global budget, so text and
 * meter describe the same rule. A meter without a value means there is no usable limit to measure
 * against, which differs from a meter at 0.
 */
#include "Features/Settings/Shortcut/SettingsShortcutSummaries.h"

#include "Features/Settings/Account/KeyBillingCardRules.h"
#include "Localization/I18n.h"

#include <algorithm>

namespace SettingsShortcutSummaries {

namespace {

QString dollars(double amount)
{
    return QString::asprintf("$%.2f", amount);
}

} // namespace

QString billingSummary(const SettingsShortcutBillingSnapshot &snapshot)
{
    // Without a spend, the text tells a finished load that brought no figure from one that has not
    // happened yet.
    if (!snapshot.spend) {
        return snapshot.hasLoadedRemoteValue ? I18n::t(QStringLiteral("No billing data yet"))
                                             : QStringLiteral("--");
    }
    if (!snapshot.maxBudget)
        return dollars(*snapshot.spend);
    return dollars(*snapshot.spend) + QStringLiteral(" / ") + dollars(*snapshot.maxBudget);
}

std::optional<double> billingMeter(const SettingsShortcutBillingSnapshot &snapshot)
{
    // A limit of 0 gives no meter, although billingSummary still prints it, as in "$1.00 / $0.00".
    if (!snapshot.spend || !snapshot.maxBudget || *snapshot.maxBudget <= 0)
        return std::nullopt;
    return KeyBillingCardRules::barFillFraction(*snapshot.spend, snapshot.maxBudget);
}

std::optional<BudgetSnapshot> globalSnapshot(const QList<BudgetSnapshot> &snapshots)
{
    const auto found = std::find_if(snapshots.begin(), snapshots.end(),
                                    [](const BudgetSnapshot &snapshot) { return snapshot.scope == BudgetScope::Global; });
    if (found == snapshots.end())
        return std::nullopt;
    return *found;
}

QString budgetSummary(const QList<BudgetSnapshot> &snapshots)
{
    const std::optional<BudgetSnapshot> global = globalSnapshot(snapshots);
    if (!global)
        return I18n::t(QStringLiteral("No local budget rule"));
    // A limit of 0 or less counts as no limit, so only the usage is shown.
    if (global->tokenLimit <= 0)
        return formatTokenCount(global->tokensUsed);
    return formatTokenCount(global->tokensUsed) + QStringLiteral(" / ") + formatTokenCount(global->tokenLimit);
}

std::optional<double> budgetMeter(const QList<BudgetSnapshot> &snapshots)
{
    const std::optional<BudgetSnapshot> global = globalSnapshot(snapshots);
    if (!global || global->tokenLimit <= 0)
        return std::nullopt;
    // Overuse is capped at a full meter: 1.3 becomes 1.0.
    return std::min(global->tokenPercent, 1.0);
}

QString formatTokenCount(qint64 count)
{
    // 999 stays "999", 1500 becomes "1.5K" and 2500000 becomes "2.5M".
    if (count < 1000)
        return QString::number(count);
    if (count < 1000000)
        return QString::asprintf("%.1fK", static_cast<double>(count) / 1000.0);
    return QString::asprintf("%.1fM", static_cast<double>(count) / 1000000.0);
}

QString accountDisplayName(const QString &userEmail, const QString &loggedInNickname, const QString &userId)
{
    for (const QString &candidate : {userEmail, loggedInNickname, userId}) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return I18n::t(QStringLiteral("User"));
}

double meterFillWidth(double value, double meterWidth, double minimumWidth)
{
    // With a width of 60 and a minimum of 4, a value of 0.5 gives 30 and 0 gives 4.
    return std::max(meterWidth * std::clamp(value, 0.0, 1.0), minimumWidth);
}

} // namespace SettingsShortcutSummaries
