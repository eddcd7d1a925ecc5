/*
 * Builds the dashboard's one log on first use and keeps it.
 */
#include "Features/Dashboard/DashboardLogs.h"

#include "Platform/PhaseLog.h"

const PhaseLog &dashboardChatLog()
{
    static const PhaseLog log("Chat");
    return log;
}
