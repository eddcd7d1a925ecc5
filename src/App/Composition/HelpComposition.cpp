#include "App/Composition/HelpComposition.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Help/Services/HelpAgentSetup.h"
#include "Features/Help/ViewModels/HelpAssistantWindowController.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QPointer>

namespace {
// The status as the help agent is told it.
QString helpServiceStatusText(ServiceStatus status)
{
    switch (status) {
    case ServiceStatus::Running: return QStringLiteral("Running");
    case ServiceStatus::Stopped: return QStringLiteral("Stopped");
    case ServiceStatus::Starting: return QStringLiteral("Starting");
    case ServiceStatus::Stopping: return QStringLiteral("Stopping");
    case ServiceStatus::Error: return QStringLiteral("Error");
    case ServiceStatus::Unknown: break;
    }
    return QStringLiteral("Unknown");
}
}

HelpAssistantWindowController *makeHelpAssistant(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                                 QObject *owner)
{
    const QPointer<DashboardViewModel> window(dashboard);
    HelpAssistantOperations operations;
    operations.isServiceRunning = [window] {
        return window && window->orvaneService()->status() == ServiceStatus::Running;
    };
    operations.appContext = [window]() -> std::optional<HelpAppContext> {
        if (!window)
            return std::nullopt;
        const OrvaneService *service = window->orvaneService();
        return HelpAppContext{DashboardTabs::rawValue(window->selectedTab()), helpServiceStatusText(service->status()),
                              service->version(), window->settings()->settings().selectedProviderKey, service->port()};
    };
    operations.core = core;
    operations.ensureHelpAgent = [] { HelpAgentSetup::ensureHelpAgent({}); };
    const auto currentPage = [window]() -> std::optional<DashboardTab> {
        return window ? std::optional(window->selectedTab()) : std::nullopt;
    };
    return new HelpAssistantWindowController(std::move(operations), currentPage, owner);
}
