#pragma once

#include <QList>
#include <QString>
#include <optional>

// How the window looks: follow the desktop, or force light or dark.
enum class AppAppearanceMode { System, Light, Dark };

std::optional<AppAppearanceMode> appAppearanceModeFromRawValue(const QString &rawValue);
QString rawValue(AppAppearanceMode mode);
QString label(AppAppearanceMode mode);
QString symbolName(AppAppearanceMode mode);
QList<AppAppearanceMode> allAppAppearanceModes();
