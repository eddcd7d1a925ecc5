#pragma once

#include <QString>

// Command lines of the repairs that must report their own exit status.
class SafeGatewayRepairCommands
{
public:
    // The line followed by a printf of the marker and its exit status on a
    // line of its own (see SafeGatewayShellResult::decode).
    static QString reportingExitStatus(const QString &command);
};
