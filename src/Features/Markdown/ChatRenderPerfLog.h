#pragma once

#include "Platform/PhaseLog.h"

// The one log of the chat display's render timings
// ("com.orvane.installer.SessionSwitchPerformance").
const PhaseLog &chatRenderPerfLog();
