#pragma once

#include "PortHolder.h"

#include <QString>

#include <optional>

// Whether the process holding the gateway port is this app's own gateway:
// one of this user whose process runs the core of this home. Only such a
// listener is given the gateway token or the device's signed connect.
namespace GatewayOwnership {

enum class Verdict {
    ours,
    anotherUser,
    // This user's, but its HOME or ORVANE_CONFIG_PATH is not this home's core.
    anotherHome,
    // Nobody found on the port, or its process or environment cannot be read.
    unknown,
};

// Judged against this process's user and HomeDirectory. A process whose HOME
// is not this home keeps its devices elsewhere, even with our config path.
Verdict of(const std::optional<PortHolder> &holder);
inline bool isOurs(const std::optional<PortHolder> &holder) { return of(holder) == Verdict::ours; }
// "ours", "another_user", "another_home" or "unknown", for log lines.
QString name(Verdict verdict);

} // namespace GatewayOwnership
