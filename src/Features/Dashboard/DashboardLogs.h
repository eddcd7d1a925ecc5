#pragma once

#include "Platform/PhaseLog.h"

// The dashboard's log category "Chat", for its sleep, wake and activity lines.
const PhaseLog &dashboardChatLog();
