/*
 * Turns an index state into the text stored in JSON and back, the way back trying each listed
 * state through rawValue() so both directions share one spelling.
 */
#include "Features/Workspace/ProjectIndexStatusText.h"

namespace ProjectIndexStatusText {

QString rawValue(ProjectIndexStatus status)
{
    switch (status) {
    case ProjectIndexStatus::notStarted: return QStringLiteral("notStarted");
    case ProjectIndexStatus::ready: return QStringLiteral("ready");
    case ProjectIndexStatus::unavailable: return QStringLiteral("unavailable");
    }
    return QStringLiteral("ready");
}

std::optional<ProjectIndexStatus> fromRawValue(const QString &text)
{
    // A state missing from this list would be written but not read back.
    for (ProjectIndexStatus status :
         {ProjectIndexStatus::notStarted, ProjectIndexStatus::ready, ProjectIndexStatus::unavailable}) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}

} // namespace ProjectIndexStatusText
