#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The install sheet's quick choices for the two channel plugins, in the
// order of its menu.
namespace PluginPresetType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginPreset)

enum class Value { Custom, DingTalk, Weixin };
Q_ENUM_NS(Value)
} // namespace PluginPresetType

using PluginPreset = PluginPresetType::Value;

// "Custom", "DingTalk", "Weixin".
QString pluginPresetRawValue(PluginPreset preset);
// The custom choice's title from the tables; the two channel names as they are.
QString pluginPresetTitle(PluginPreset preset);
// What the package field becomes; none for the custom choice.
std::optional<QString> pluginPresetPackageSpec(PluginPreset preset);
// Lower-case parts of an installed plugin's id or listed name that tell it is there.
QStringList pluginPresetKeywords(PluginPreset preset);
