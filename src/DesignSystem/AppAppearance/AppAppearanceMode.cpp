/*
 * Converts the three appearance modes to and from their raw strings and gives each a label and a
 * symbol name. Parsing compares against the output of rawValue(), so the strings are spelled in
 * one place.
 */
#include "DesignSystem/AppAppearance/AppAppearanceMode.h"

#include "Localization/I18n.h"

std::optional<AppAppearanceMode> appAppearanceModeFromRawValue(const QString &rawValue)
{
    for (const AppAppearanceMode mode : allAppAppearanceModes()) {
        // The :: is needed because the parameter hides the function of the same name. The match is
        // exact: "Dark" or an empty string gives nullopt.
        if (::rawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}

QString rawValue(AppAppearanceMode mode)
{
    switch (mode) {
    case AppAppearanceMode::System: return QStringLiteral("system");
    case AppAppearanceMode::Light: return QStringLiteral("light");
    case AppAppearanceMode::Dark: return QStringLiteral("dark");
    }
    // Reached only by a value outside the enum, which then counts as System.
    return QStringLiteral("system");
}

QString label(AppAppearanceMode mode)
{
    QString english;
    switch (mode) {
    case AppAppearanceMode::System: english = QStringLiteral("System"); break;
    case AppAppearanceMode::Light: english = QStringLiteral("Light"); break;
    case AppAppearanceMode::Dark: english = QStringLiteral("Dark"); break;
    }
    return I18n::t(english, english);
}

QString symbolName(AppAppearanceMode mode)
{
    switch (mode) {
    case AppAppearanceMode::System: return QStringLiteral("desktopcomputer");
    case AppAppearanceMode::Light: return QStringLiteral("sun.max");
    case AppAppearanceMode::Dark: return QStringLiteral("moon");
    }
    return QString();
}

QList<AppAppearanceMode> allAppAppearanceModes()
{
    // A mode left out here could not be parsed back.
    return {AppAppearanceMode::System, AppAppearanceMode::Light, AppAppearanceMode::Dark};
}
