/*
 * Maps the accent colours to their stored text, translated label and colour value. Reading a
 * stored text back searches allAppAccentPalettes(), so a colour left out of that list is not
 * recognised.
 */
#include "DesignSystem/AppAppearance/AppAccentPalette.h"

#include "Localization/I18n.h"

std::optional<AppAccentPalette> appAccentPaletteFromRawValue(const QString &rawValue)
{
    for (const AppAccentPalette accent : allAppAccentPalettes()) {
        // The leading :: is needed because the parameter hides the function of the same name.
        if (::rawValue(accent) == rawValue)
            return accent;
    }
    return std::nullopt;
}

QString rawValue(AppAccentPalette accent)
{
    switch (accent) {
    case AppAccentPalette::Green: return QStringLiteral("green");
    case AppAccentPalette::Blue: return QStringLiteral("blue");
    case AppAccentPalette::Violet: return QStringLiteral("violet");
    case AppAccentPalette::Graphite: return QStringLiteral("graphite");
    }
    // Reached just for a value outside the enum; it matches the green fallback in color().
    return QStringLiteral("green");
}

QString label(AppAccentPalette accent)
{
    const QString raw = rawValue(accent);
    // Builds the English label from the stored text, "green" to "Green", so changing a stored text
    // also changes its label.
    const QString english = raw.left(1).toUpper() + raw.mid(1);
    return I18n::t(english, english);
}

QColor color(AppAccentPalette accent)
{
    switch (accent) {
    case AppAccentPalette::Green: return QColor::fromRgbF(0.20f, 0.49f, 0.35f);
    case AppAccentPalette::Blue: return QColor::fromRgbF(0.22f, 0.43f, 0.80f);
    case AppAccentPalette::Violet: return QColor::fromRgbF(0.47f, 0.32f, 0.78f);
    case AppAccentPalette::Graphite: return QColor::fromRgbF(0.32f, 0.34f, 0.34f);
    }
    return QColor::fromRgbF(0.20f, 0.49f, 0.35f);
}

QList<AppAccentPalette> allAppAccentPalettes()
{
    return {AppAccentPalette::Green, AppAccentPalette::Blue, AppAccentPalette::Violet,
            AppAccentPalette::Graphite};
}
