#pragma once

#include <QString>

// The git repository the plugin catalog is cloned from: the environment
// variable, else the user setting, else our own address.
namespace PluginCatalogRepository {

inline constexpr const char *environmentVariable = "ZORVATH_PLUGIN_CATALOG_REPOSITORY";
inline constexpr const char *settingKey = "pluginCatalogRepositoryURL";

QString defaultUrl();
QString url();

} // namespace PluginCatalogRepository
