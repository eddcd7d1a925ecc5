#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How a key's spend against its budget reads on the billing page. Pure rules,
// so the card in QML only draws what these return.
namespace KeyBillingCardRules {

enum class SpendStatus { Ok, Warning, OverBudget };

SpendStatus spendStatus(double spend, std::optional<double> maxBudget);
// Whole percent of the budget used, capped at 100; 0 without a positive budget.
qint64 percentage(double spend, std::optional<double> maxBudget);
// Share of the bar to fill, 0 to 1.
double barFillFraction(double spend, std::optional<double> maxBudget);
// Warning and over-budget cards take the status colour as border.
bool hasStatusBorder(double spend, std::optional<double> maxBudget);
// The plan's models win over the key's own list.
QStringList modelsToShow(const QStringList &membershipModels, const QStringList &keyModels);
// The key as shown: never one of the account's full keys in the clear.
QString maskedKeyText(const QString &key, const QStringList &fullKeys);
QString statusWord(SpendStatus status);

} // namespace KeyBillingCardRules
