/*
 * Picks a pill's text, fill and border colours by tone. Text colours are used as they are, while
 * fills and borders are a base colour thinned by pillTint().
 */
#include "Features/Plugins/Views/PluginPillButtonStyle.h"

#include "Features/Plugins/Views/PluginInstallPalette.h"

namespace {

// Scales the colour's own alpha and does not replace it, so a translucent label stays fainter:
// alpha 0.5 at opacity 0.1 gives 0.05.
QColor pillTint(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

QColor PluginPillButtonStyle::foreground(Tone tone, bool isDark, const QColor &label, const QColor &danger)
{
    switch (tone) {
    case Tone::Install:
        return isDark ? QColor::fromRgbF(0.98f, 0.78f, 0.45f) : QColor::fromRgbF(0.55f, 0.32f, 0.04f);
    case Tone::Neutral:
        return label;
    case Tone::Destructive:
        // Leaves the switch so that the danger colour is also the result for a value outside the
        // enum.
        break;
    }
    return danger;
}

QColor PluginPillButtonStyle::background(Tone tone, bool isDark, bool pressed, const QColor &secondaryLabel,
                                         const QColor &danger)
{
    // Pressing thins the fill: a dark install pill goes from 0.2 to 0.156.
    const qreal pressedFactor = pressed ? 0.78 : 1.0;
    switch (tone) {
    case Tone::Install:
        return pillTint(PluginInstallPalette::amber(), (isDark ? 0.2 : 0.13) * pressedFactor);
    case Tone::Neutral:
        return pillTint(secondaryLabel, (isDark ? 0.15 : 0.1) * pressedFactor);
    case Tone::Destructive:
        break;
    }
    return pillTint(danger, (isDark ? 0.18 : 0.1) * pressedFactor);
}

QColor PluginPillButtonStyle::border(Tone tone, bool isDark, const QColor &label, const QColor &danger)
{
    switch (tone) {
    case Tone::Install:
        return pillTint(PluginInstallPalette::amber(), isDark ? 0.38 : 0.28);
    case Tone::Neutral:
        return pillTint(label, 0.1);
    case Tone::Destructive:
        break;
    }
    return pillTint(danger, 0.24);
}
