/*
 * Builds the help assistant's controller from callbacks that read the service, the settings and
 * the page in view at the moment they are called. Nothing is cached here, so each question carries
 * the current state. The service is watched weakly and may go before the controller does.
 */
#include "App/Composition/HelpComposition.h"

#include "Core/Command/OrvaneService.h"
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
    // Reached for Unknown and for a value without a label above; with no default label, compilers
    // can warn about a status that was added but not named.
    return QStringLiteral("Unknown");
}
}

HelpAssistantWindowController *makeHelpAssistant(OrvaneService *service, AppSettingsManager *settings,
                                                 std::function<std::optional<DashboardTab>()> currentPage,
                                                 const CoreCommandOperations &core, QObject *owner)
{
    const QPointer<OrvaneService> watched(service);
    HelpAssistantOperations operations;
    operations.isServiceRunning = [watched] { return watched && watched->status() == ServiceStatus::Running; };
    // No context is given when the service is gone or no page is in view, so the fields below are
    // read with both present.
    operations.appContext = [watched, settings, currentPage]() -> std::optional<HelpAppContext> {
        const std::optional<DashboardTab> page = currentPage();
        if (!watched || !page)
            return std::nullopt;
        return HelpAppContext{DashboardTabs::rawValue(*page), helpServiceStatusText(watched->status()), watched->version(),
                              settings->settings().selectedProviderKey, watched->port()};
    };
    operations.core = core;
    operations.ensureHelpAgent = [] { HelpAgentSetup::ensureHelpAgent({}); };
    // The page callback can be moved here because the context lambda above already holds its own
    // copy.
    return new HelpAssistantWindowController(std::move(operations), std::move(currentPage), owner);
}
