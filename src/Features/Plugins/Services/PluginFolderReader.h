#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"

#include <QString>

#include <optional>

// Makes the catalog item of one plugin folder from its manifests, README and
// assets. Every folder gives an item; unusable files give defaults.
namespace PluginFolderReader {

PluginCatalogItem parsePlugin(const QString &catalogRoot, const QString &pluginFolder, PluginCatalogSource source);

// "memo-sync" → "Memo Sync": hyphen-separated words with a capital initial.
QString displayNameForPlugin(const QString &id);

// The manifest's icon when it names an existing entry inside the plugin
// folder, else the best-ranked image below `assets/`.
std::optional<QString> preferredIconPath(const QString &pluginFolder, const std::optional<QString> &iconPath);

// 0 for icon.png or logo.png, then png, jpg/jpeg, webp, svg; 5 for anything else.
int imageRank(const QString &filePath);

} // namespace PluginFolderReader
