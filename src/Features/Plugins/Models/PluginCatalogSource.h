#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Whether a catalog plugin is recommended: recommended plugins are listed
// first and installed once without asking.
namespace PluginCatalogSourceType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginCatalogSource)

enum class Value { All, Recommend };
Q_ENUM_NS(Value)
} // namespace PluginCatalogSourceType

using PluginCatalogSource = PluginCatalogSourceType::Value;

// "all", "recommend".
QString pluginCatalogSourceRawValue(PluginCatalogSource source);
std::optional<PluginCatalogSource> pluginCatalogSourceFromRawValue(const QString &rawValue);
