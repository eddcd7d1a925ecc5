/*
 * Creates the two plugin view models, which differ in how much of the core's operations they
 * receive.
 */
#include "App/Composition/PluginsComposition.h"

#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"

PluginListViewModel *makePluginList(const CoreCommandOperations &core, QObject *owner)
{
    // With just the command runner copied, the notice callbacks stay unset and this list cannot
    // report through them.
    CoreCommandOperations quiet;
    quiet.runCommand = core.runCommand;
    return new PluginListViewModel(std::move(quiet), owner);
}

PluginsPageViewModel *makePluginsPage(const CoreCommandOperations &core, QObject *owner)
{
    return new PluginsPageViewModel(core, owner);
}
