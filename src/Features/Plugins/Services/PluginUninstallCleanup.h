#pragma once

#include <QString>

#include <optional>

// What the core may leave behind under its extensions folder after it
// uninstalled a globally installed plugin.
namespace PluginUninstallCleanup {

// The plugin's folder below `extensionsRoot`, named by the first segment after
// "global:" in its source, else by its id; none for any other source and for
// any name that would lead out of `extensionsRoot`.
std::optional<QString> globalInstallURL(const QString &pluginID, const QString &source, const QString &extensionsRoot);

} // namespace PluginUninstallCleanup
