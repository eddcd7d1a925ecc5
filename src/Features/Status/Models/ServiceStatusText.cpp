#include "Features/Status/Models/ServiceStatusText.h"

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
    case ServiceStatus::Unknown: break;
    }
    return I18n::t(QStringLiteral("dashboard.status.service.unknown"));
}

QString ServiceStatusText::formatUptime(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (whole < 3600) {
        const qint64 minutes = whole / 60;
        return minutes == 0 ? QStringLiteral("<1m") : QStringLiteral("%1m").arg(minutes);
    }
    return QStringLiteral("%1h %2m").arg(whole / 3600).arg((whole % 3600) / 60);
}
