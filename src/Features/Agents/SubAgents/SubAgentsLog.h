#pragma once

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

// The sub-agents page's log, shared by the files its view model is split over.
inline const QLoggingCategory &subAgentsLog()
{
    return PhaseLog::categoryFor("SubAgents");
}
