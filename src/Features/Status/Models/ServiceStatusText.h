#pragma once

#include "Core/Command/ServiceStatus.h"

#include <QString>
#include <optional>

// The words the status page, the tray and its popover give a gateway state.
namespace ServiceStatusText {
// The state's label; no status reads as unknown.
QString localizedServiceStatus(std::optional<ServiceStatus> status);
// Whole seconds as "<1m", "5m" or "2h 5m".
QString formatUptime(double seconds);
} // namespace ServiceStatusText
