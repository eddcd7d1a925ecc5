/*
 * Converts a catalog source to its text form and back, where only the exact lower-case spellings
 * are accepted.
 */
#include "Features/Plugins/Models/PluginCatalogSource.h"

QString pluginCatalogSourceRawValue(PluginCatalogSource source)
{
    return source == PluginCatalogSource::Recommend ? QStringLiteral("recommend") : QStringLiteral("all");
}

std::optional<PluginCatalogSource> pluginCatalogSourceFromRawValue(const QString &rawValue)
{
    if (rawValue == QLatin1String("all"))
        return PluginCatalogSource::All;
    if (rawValue == QLatin1String("recommend"))
        return PluginCatalogSource::Recommend;
    // Unknown text, including "All" or "", gives none rather than a default source.
    return std::nullopt;
}
