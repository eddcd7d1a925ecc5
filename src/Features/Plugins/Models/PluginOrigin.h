#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where the core loaded an installed plugin from; only global plugins can be
// updated and uninstalled from the app.
namespace PluginOriginType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginOrigin)

enum class Value { Bundled, Global, Unknown };
Q_ENUM_NS(Value)
} // namespace PluginOriginType

using PluginOrigin = PluginOriginType::Value;

// "bundled", "global", "unknown".
QString pluginOriginRawValue(PluginOrigin origin);
// Exactly one of the three raw values, case-sensitive.
std::optional<PluginOrigin> pluginOriginFromRawValue(const QString &rawValue);
