#pragma once

#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

// The texts and meters of the settings shortcut menu's summary rows and header.
namespace SettingsShortcutSummaries {

QString billingSummary(const SettingsShortcutBillingSnapshot &snapshot);
std::optional<double> billingMeter(const SettingsShortcutBillingSnapshot &snapshot);

std::optional<BudgetSnapshot> globalSnapshot(const QList<BudgetSnapshot> &snapshots);
QString budgetSummary(const QList<BudgetSnapshot> &snapshots);
std::optional<double> budgetMeter(const QList<BudgetSnapshot> &snapshots);
// One decimal ("1.2M"), unlike the whole-number count of the settings pages.
QString formatTokenCount(qint64 count);

QString accountDisplayName(const QString &userEmail, const QString &loggedInNickname, const QString &userId);

// Fill width of the inline meter: never narrower than its minimum, so a meter at 0 still shows.
double meterFillWidth(double value, double meterWidth, double minimumWidth);

} // namespace SettingsShortcutSummaries
