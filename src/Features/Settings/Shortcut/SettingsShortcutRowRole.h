#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How a shortcut menu row draws its icon and title.
namespace SettingsShortcutRowRoles {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsShortcutRowRole)

enum class SettingsShortcutRowRole { Normal, Destructive };
Q_ENUM_NS(SettingsShortcutRowRole)

} // namespace SettingsShortcutRowRoles

using SettingsShortcutRowRole = SettingsShortcutRowRoles::SettingsShortcutRowRole;
