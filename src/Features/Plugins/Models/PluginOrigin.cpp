/*
 * Translates plugin origins to and from text through one shared table, so both directions agree.
 */
#include "Features/Plugins/Models/PluginOrigin.h"

#include <array>
#include <utility>

namespace {
// A new origin needs a row here and a larger array size; without a row it converts to a null
// string.
constexpr std::array<std::pair<PluginOrigin, const char *>, 3> rawValues{{
    {PluginOrigin::Bundled, "bundled"},
    {PluginOrigin::Global, "global"},
    {PluginOrigin::Unknown, "unknown"},
}};
}

QString pluginOriginRawValue(PluginOrigin origin)
{
    for (const auto &[value, text] : rawValues) {
        if (value == origin)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<PluginOrigin> pluginOriginFromRawValue(const QString &rawValue)
{
    for (const auto &[value, text] : rawValues) {
        if (rawValue == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}
