/*
 * Maps activity kinds to their JSON names and back, using the enum's numeric value as the index
 * into one table.
 */
#include "ActivityEventKind.h"

#include <array>

namespace {

// The order has to follow the enum declaration; a name out of place would mislabel kinds in both
// directions.
constexpr std::array kRawValues{
    "loadedTools", "searchedCode", "readFiles",    "ranCommands",    "editedFiles",    "createdFiles",
    "selectedModel", "agentUsed",  "agentRecruited", "toolFailed",   "progressUpdate",
};

} // namespace

namespace ActivityEventKinds {

QString rawValue(ActivityEventKind kind)
{
    return QString::fromLatin1(kRawValues[static_cast<size_t>(kind)]);
}

std::optional<ActivityEventKind> fromRawValue(const QString &raw)
{
    for (size_t i = 0; i < kRawValues.size(); ++i) {
        if (raw == QLatin1String(kRawValues[i]))
            return static_cast<ActivityEventKind>(i);
    }
    return std::nullopt;
}

} // namespace ActivityEventKinds
