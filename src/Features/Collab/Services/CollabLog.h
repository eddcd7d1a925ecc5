#pragma once

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

// The category of the engine's "[Collab] " lines.
inline const QLoggingCategory &collabLog()
{
    return PhaseLog::categoryFor("Collab");
}

// The engine's "phase=" lines, in the same category.
inline const PhaseLog &collabPhaseLog()
{
    static const PhaseLog instance("Collab");
    return instance;
}
