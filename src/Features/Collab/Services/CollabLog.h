#pragma once

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

// The category of the engine's "[Collab] " lines.
inline const QLoggingCategory &collabLog()
{
    return PhaseLog::categoryFor("Collab");
}
