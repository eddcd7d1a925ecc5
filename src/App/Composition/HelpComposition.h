#pragma once

#include "Core/Command/CoreCommandOperations.h"

class DashboardViewModel;
class HelpAssistantWindowController;
class QObject;

// The help window's assistant, asking the core's help agent about the
// dashboard's page and service.
HelpAssistantWindowController *makeHelpAssistant(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                                 QObject *owner);
