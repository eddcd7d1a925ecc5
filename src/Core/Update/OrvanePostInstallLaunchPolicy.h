#pragma once

#include <QString>
#include <optional>

// Reads the gateway's process id from launchctl's answers: the
// label-specific list form ("PID" = n;), the print form (pid = n) and the
// tabular list form (pid, status, label).
namespace OrvanePostInstallLaunchPolicy {

inline const QString gatewayLabel = QStringLiteral("ai.orvane.gateway");

std::optional<qint64> launchdPid(const std::optional<QString> &listOutput);

}
