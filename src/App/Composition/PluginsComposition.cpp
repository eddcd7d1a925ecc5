#include "App/Composition/PluginsComposition.h"

#include "App/Composition/CoreServiceComposition.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"

namespace {
// The core's command lines, with outcomes shown as the window's toast and alert.
PluginListOperations pluginListOperations(DashboardViewModel *dashboard)
{
    PluginListOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    operations.notifySuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.notifyError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    return operations;
}
}

PluginListViewModel *makePluginList(DashboardViewModel *dashboard, QObject *owner)
{
    PluginListOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    return new PluginListViewModel(std::move(operations), owner);
}

PluginsPageViewModel *makePluginsPage(DashboardViewModel *dashboard, QObject *owner)
{
    return new PluginsPageViewModel(pluginListOperations(dashboard), owner);
}
