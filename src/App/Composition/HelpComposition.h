#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Pages/DashboardTab.h"

#include <QString>

#include <functional>
#include <optional>

class AppSettingsManager;
class HelpAssistantWindowController;
class OrvaneService;
class QObject;

// The help window's assistant, asking the core's help agent about the page
// in view (`currentPage`, none once the window is gone) and the service.
HelpAssistantWindowController *makeHelpAssistant(OrvaneService *service, AppSettingsManager *settings,
                                                 std::function<std::optional<DashboardTab>()> currentPage,
                                                 const CoreCommandOperations &core, QObject *owner);
