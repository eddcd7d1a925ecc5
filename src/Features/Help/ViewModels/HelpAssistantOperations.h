#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Features/Help/Models/HelpAppContext.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the help assistant needs from the window's dashboard.
struct HelpAssistantOperations
{
    // Whether the gateway service runs; any other state answers offline.
    std::function<bool()> isServiceRunning;
    // The app's state for the agent; none once the dashboard is gone.
    std::function<std::optional<HelpAppContext>()> appContext;
    // Asks the core's help agent through its command line.
    CoreCommandOperations core;
    // Prepares the help agent before each online question.
    std::function<void()> ensureHelpAgent;
};
