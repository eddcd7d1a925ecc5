/*
 * Turns a service status into a localized label and an uptime in seconds into duration text.
 */
#include "Features/Status/Models/ServiceStatusText.h"

#include "Localization/DurationFormat.h"
#include "Localization/I18n.h"

#include <cmath>

QString ServiceStatusText::localizedServiceStatus(std::optional<ServiceStatus> status)
{
    switch (status.value_or(ServiceStatus::Unknown)) {
    case ServiceStatus::Running: return I18n::t(QStringLiteral("dashboard.status.service.running"));
    case ServiceStatus::Stopped: return I18n::t(QStringLiteral("dashboard.status.service.stopped"));
    case ServiceStatus::Starting: return I18n::t(QStringLiteral("dashboard.status.service.starting"));
    case ServiceStatus::Stopping: return I18n::t(QStringLiteral("dashboard.status.service.stopping"));
    case ServiceStatus::Error: return I18n::t(QStringLiteral("dashboard.status.service.error"));
    // Leaves the switch for the shared return below, which also catches a value outside the
    // enumerators.
    case ServiceStatus::Unknown: break;
    }
    return I18n::t(QStringLiteral("dashboard.status.service.unknown"));
}

QString ServiceStatusText::formatUptime(double seconds)
{
    // NaN, infinity and negatives become 0, as converting a non-finite double to qint64 is
    // undefined; the fraction is cut, so 59.9 passes 59.
    return DurationFormat::hoursMinutes(std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0);
}
