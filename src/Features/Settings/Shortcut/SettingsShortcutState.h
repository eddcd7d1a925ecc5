#pragma once

#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"

#include <QList>

// What the sidebar hands to the settings shortcut panel and menu.
struct SettingsShortcutState
{
    QList<BudgetSnapshot> budgetSnapshots;
    SettingsShortcutBillingSnapshot billingSnapshot;

    friend bool operator==(const SettingsShortcutState &, const SettingsShortcutState &) = default;
};
