#pragma once

#include "Platform/PhaseLog.h"

// The dashboard's log categories: "Chat" for its sleep, wake and activity
// lines, "SessionSwitchPerformance" for the timing of chat switches.
const PhaseLog &dashboardChatLog();
const PhaseLog &sessionSwitchPerfLog();
