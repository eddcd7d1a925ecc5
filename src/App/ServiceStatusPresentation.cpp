/*
 * Turns an optional service state into the symbol name, word and dot colour to display, with one
 * switch that builds the whole value per state.
 */
#include "App/ServiceStatusPresentation.h"

ServiceStatusPresentation ServiceStatusPresentation::forStatus(std::optional<ServiceStatus> status)
{
    const QColor gray(Qt::gray);
    const QColor orange(0xff, 0x95, 0x00);
    // An empty optional becomes Unknown, so it gives the same gray question mark as a reported
    // Unknown.
    switch (status.value_or(ServiceStatus::Unknown)) {
    case ServiceStatus::Running: return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Running"), QColor(0x34, 0xc7, 0x59)};
    case ServiceStatus::Stopped: return {QStringLiteral("stop.circle"), QStringLiteral("Stopped"), gray};
    case ServiceStatus::Starting: return {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("Starting"), orange};
    case ServiceStatus::Stopping: return {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("Stopping"), orange};
    case ServiceStatus::Error: return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Error"), QColor(0xff, 0x3b, 0x30)};
    // Leaves the switch for the shared fallback, which also covers a value outside the
    // enumerators.
    case ServiceStatus::Unknown: break;
    }
    return {QStringLiteral("questionmark.circle"), QStringLiteral("Unknown"), gray};
}
