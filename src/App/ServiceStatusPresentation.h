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
};
