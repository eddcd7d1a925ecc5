#pragma once

#include "Core/Command/ServiceStatus.h"

#include <QColor>
#include <QString>
#include <optional>

// How the tray shows a gateway state; no status means no service yet.
struct ServiceStatusPresentation
{
    QString symbolName;
    QString word;
    QColor dotColor;

    static ServiceStatusPresentation forStatus(std::optional<ServiceStatus> status);
    // The state text of the popover and the status page.
    static QString localizedServiceStatus(std::optional<ServiceStatus> status);
    // Whole seconds as "<1m", "5m" or "2h 5m".
    static QString formatUptime(double seconds);
};
