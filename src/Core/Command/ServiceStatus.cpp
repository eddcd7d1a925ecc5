/*
 * Converts a service status to its text and back through one shared table, so the two directions
 * cannot disagree. Text has to match a row exactly, so "running" gives none.
 */
#include "ServiceStatus.h"

#include <array>
#include <utility>

namespace {
// A new status needs a row here and a larger array size.
constexpr std::array<std::pair<ServiceStatus, const char *>, 6> rawValues{{
    {ServiceStatus::Running, "Running"},
    {ServiceStatus::Stopped, "Stopped"},
    {ServiceStatus::Starting, "Starting"},
    {ServiceStatus::Stopping, "Stopping"},
    {ServiceStatus::Error, "Error"},
    {ServiceStatus::Unknown, "Unknown"},
}};
}

QString serviceStatusRawValue(ServiceStatus status)
{
    for (const auto &[value, text] : rawValues) {
        if (value == status)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<ServiceStatus> serviceStatusFromRawValue(const QString &rawValue)
{
    for (const auto &[value, text] : rawValues) {
        if (rawValue == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}
