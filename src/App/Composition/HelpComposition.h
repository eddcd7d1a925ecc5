#pragma once

#include "Core/Command/CoreCommandOperations.h"

#include <QString>

#include <functional>

class AppSettingsManager;
class HelpAssistantWindowController;
class OrvaneService;
class QObject;

// The help window's assistant, asking the core's help agent about the page
// in view (`currentPage`, empty once the window is gone) and the service.
HelpAssistantWindowController *makeHelpAssistant(OrvaneService *service, AppSettingsManager *settings,
                                                 std::function<QString()> currentPage,
                                                 const CoreCommandOperations &core, QObject *owner);
