#pragma once

#include <QString>
#include <optional>

// The output of a line built by SafeGatewayRepairCommands::reportingExitStatus,
// split into the command's own output and its exit status.
struct SafeGatewayShellResult
{
    static constexpr const char *marker = "__QUORVEX_SAFE_REPAIR_EXIT__=";

    QString output;
    qint32 exitStatus = 0;

    bool succeeded() const { return exitStatus == 0; }
    bool operator==(const SafeGatewayShellResult &) const = default;

    // None without output, without the marker or without a readable status.
    static std::optional<SafeGatewayShellResult> decode(const std::optional<QString> &output);
};
