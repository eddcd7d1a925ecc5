#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The section of the installed list an installed plugin belongs to, in
// on-screen order.
namespace PluginLibrarySectionType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginLibrarySection)

enum class Value { Recommend, BuiltIn, Custom };
Q_ENUM_NS(Value)
} // namespace PluginLibrarySectionType

using PluginLibrarySection = PluginLibrarySectionType::Value;

// Decided by the catalog item found for the plugin alone: none is custom.
PluginLibrarySection pluginLibrarySection(const PluginInfo &plugin, const std::optional<PluginCatalogItem> &catalogItem);
// "catalog.section.recommend", "catalog.section.builtIn", "catalog.section.custom".
QString pluginLibrarySectionTitleKey(PluginLibrarySection section);
// The title in the app's language; a key missing from the tables shows as the key.
QString pluginLibrarySectionTitle(PluginLibrarySection section);
