#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The three lists of the plugins page, in the order of its mode picker.
namespace PluginDisplayModeType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginDisplayMode)

enum class Value { Recommend, All, Installed };
Q_ENUM_NS(Value)
} // namespace PluginDisplayModeType

using PluginDisplayMode = PluginDisplayModeType::Value;

// "Recommend", "All", "Installed".
QString pluginDisplayModeRawValue(PluginDisplayMode mode);
std::optional<PluginDisplayMode> pluginDisplayModeFromRawValue(const QString &rawValue);
// "catalog.section.recommend", "catalog.section.all", "catalog.section.installed".
QString pluginDisplayModeTitleKey(PluginDisplayMode mode);
