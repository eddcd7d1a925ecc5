#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The four accent colours the user can tint the window with.
enum class AppAccentPalette { Green, Blue, Violet, Graphite };

std::optional<AppAccentPalette> appAccentPaletteFromRawValue(const QString &rawValue);
QString rawValue(AppAccentPalette accent);
QString label(AppAccentPalette accent);
QColor color(AppAccentPalette accent);
QList<AppAccentPalette> allAppAccentPalettes();
