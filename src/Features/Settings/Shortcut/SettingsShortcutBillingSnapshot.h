#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class MembershipManager;
struct KeyBillingInfo;

// The one-line billing summary of the settings shortcut panel: total spend of
// the account's keys against their total budget. Built from the loaded key
// records when there are any, else from the last value kept for the user, so
// the panel shows a figure before this launch has loaded anything.
struct SettingsShortcutBillingSnapshot
{
    std::optional<double> spend;
    std::optional<double> maxBudget;
    bool hasLoadedRemoteValue = false;
    std::optional<QDateTime> updatedAt;

    friend bool operator==(const SettingsShortcutBillingSnapshot &, const SettingsShortcutBillingSnapshot &) = default;

    static SettingsShortcutBillingSnapshot unavailable() { return {}; }

    static SettingsShortcutBillingSnapshot current(const MembershipManager *manager,
                                                   const std::optional<QString> &cacheIdentity);
    static void persistCurrentRemoteValue(const MembershipManager *manager,
                                          const std::optional<QString> &cacheIdentity);

    // The same two, for callers that hold the manager's two values.
    static SettingsShortcutBillingSnapshot current(bool hasLoadedKeysBilling, const QList<KeyBillingInfo> &keysBilling,
                                                   const std::optional<QString> &cacheIdentity);
    static void persistCurrentRemoteValue(bool hasLoadedKeysBilling, const QList<KeyBillingInfo> &keysBilling,
                                          const std::optional<QString> &cacheIdentity);

    static SettingsShortcutBillingSnapshot remote(const QList<KeyBillingInfo> &keysBilling,
                                                  const QDateTime &now = QDateTime::currentDateTimeUtc());
};
