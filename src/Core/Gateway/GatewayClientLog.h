#pragma once

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

// The gateway client's log, shared by the files its class is split over.
inline const QLoggingCategory &gwLog()
{
    return PhaseLog::categoryFor("GatewayClient");
}
