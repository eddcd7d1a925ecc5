#pragma once

#include "Platform/ConsoleLog.h"

// The sub-agents page's log, shared by the files its view model is split over.
inline const ConsoleLog &subAgentsConsole()
{
    static const ConsoleLog log("SubAgents");
    return log;
}
