/*
 * Derives the install control's fill and border from one amber by setting its alpha, higher under
 * hover, except that the dark fill is a translucent white.
 */
#include "Features/Plugins/Views/PluginInstallPalette.h"

namespace {

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

QColor PluginInstallPalette::amber()
{
    return QColor::fromRgbF(0.82f, 0.50f, 0.12f);
}

QColor PluginInstallPalette::installFill(bool isDark, bool rowHovered)
{
    if (isDark)
        return withOpacity(Qt::white, rowHovered ? 0.13 : 0.08);
    return withOpacity(amber(), rowHovered ? 0.16 : 0.11);
}

QColor PluginInstallPalette::installBorder(bool rowHovered)
{
    return withOpacity(amber(), rowHovered ? 0.42 : 0.24);
}
