/*
 * Makes a shell line report its exit status within its own output.
 */
#include "SafeGatewayRepairCommands.h"

QString SafeGatewayRepairCommands::reportingExitStatus(const QString &command)
{
    // The status is saved at once, since the next command would overwrite $?.
    return command + QStringLiteral("; quorvex_safe_repair_status=$?; ")
        + QStringLiteral("printf '\\n__QUORVEX_SAFE_REPAIR_EXIT__=%s\\n' ") + QStringLiteral("\"$quorvex_safe_repair_status\"");
}
