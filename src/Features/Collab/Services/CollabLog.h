#pragma once

#include "Platform/ConsoleLog.h"
#include "Platform/PhaseLog.h"

// The engine's "[Collab] " lines.
inline const ConsoleLog &collabConsole()
{
    static const ConsoleLog log("Collab");
    return log;
}

// The engine's "phase=" lines, in the same category.
inline const PhaseLog &collabPhaseLog()
{
    static const PhaseLog instance("Collab");
    return instance;
}
