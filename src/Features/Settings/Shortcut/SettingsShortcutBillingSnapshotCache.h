#pragma once

#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The last billing summary per signed-in identity, kept in the user settings
// as compact JSON so the panel has a figure at the next launch.
class SettingsShortcutBillingSnapshotCache
{
public:
    static std::optional<QString> cacheKey(const std::optional<QString> &identity);
    static std::optional<SettingsShortcutBillingSnapshot> load(const std::optional<QString> &identity);
    static void saveOrClear(const SettingsShortcutBillingSnapshot &snapshot, const std::optional<QString> &identity);

    static std::optional<QByteArray> encode(const SettingsShortcutBillingSnapshot &snapshot);
    static std::optional<SettingsShortcutBillingSnapshot> decode(const QByteArray &data);
};
