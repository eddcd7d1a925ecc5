/*
 * Maps the page's modes to text, back again, and to title keys, all derived from the one raw-value
 * switch.
 */
#include "Features/Plugins/Models/PluginDisplayMode.h"

QString pluginDisplayModeRawValue(PluginDisplayMode mode)
{
    switch (mode) {
    case PluginDisplayMode::Recommend:
        return QStringLiteral("Recommend");
    case PluginDisplayMode::All:
        return QStringLiteral("All");
    case PluginDisplayMode::Installed:
        break;
    }
    return QStringLiteral("Installed");
}

std::optional<PluginDisplayMode> pluginDisplayModeFromRawValue(const QString &rawValue)
{
    // Comparing against the forward mapping keeps both directions in step, but a new mode must
    // also be added to this list.
    for (const PluginDisplayMode mode : {PluginDisplayMode::Recommend, PluginDisplayMode::All, PluginDisplayMode::Installed}) {
        if (pluginDisplayModeRawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}

QString pluginDisplayModeTitleKey(PluginDisplayMode mode)
{
    // Renaming a raw value also changes the translation key that is looked up.
    return QStringLiteral("catalog.section.") + pluginDisplayModeRawValue(mode).toLower();
}
