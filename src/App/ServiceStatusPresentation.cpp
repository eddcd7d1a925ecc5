#include "App/ServiceStatusPresentation.h"

#include "Localization/I18n.h"

#include <cmath>

ServiceStatusPresentation ServiceStatusPresentation::forStatus(std::optional<ServiceStatus> status)
{
    const QColor gray(Qt::gray);
    const QColor orange(0xff, 0x95, 0x00);
    switch (status.value_or(ServiceStatus::Unknown)) {
    case ServiceStatus::Running: return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Running"), QColor(0x34, 0xc7, 0x59)};
    case ServiceStatus::Stopped: return {QStringLiteral("stop.circle"), QStringLiteral("Stopped"), gray};
    case ServiceStatus::Starting: return {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("Starting"), orange};
    case ServiceStatus::Stopping: return {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("Stopping"), orange};
    case ServiceStatus::Error: return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Error"), QColor(0xff, 0x3b, 0x30)};
    case ServiceStatus::Unknown: break;
    }
    return {QStringLiteral("questionmark.circle"), QStringLiteral("Unknown"), gray};
}

QString ServiceStatusPresentation::localizedServiceStatus(std::optional<ServiceStatus> status)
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

QString ServiceStatusPresentation::formatUptime(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (whole < 3600) {
        const qint64 minutes = whole / 60;
        return minutes == 0 ? QStringLiteral("<1m") : QStringLiteral("%1m").arg(minutes);
    }
    return QStringLiteral("%1h %2m").arg(whole / 3600).arg((whole % 3600) / 60);
}
