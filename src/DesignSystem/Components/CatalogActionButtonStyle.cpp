/*
 * Works out a button's text, fill and border from its tone, the appearance and the pressed state,
 * keeping no state of its own. A tone other than Install or Destructive gets the neutral look.
 */
#include "DesignSystem/Components/CatalogActionButtonStyle.h"

#include "DesignSystem/Components/CatalogActionPalette.h"

namespace {
QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has instead of replacing it, so calls can be nested.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor primaryLabel(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}
}

QColor CatalogActionButtonStyle::foregroundColor(int tone, bool dark)
{
    switch (tone) {
    case Install: return CatalogActionPalette::amber();
    case Destructive: return QColor::fromRgbF(1.0f, 0.36f, 0.36f);
    default: return primaryLabel(dark);
    }
}

QColor CatalogActionButtonStyle::backgroundColor(int tone, bool dark, bool pressed)
{
    QColor fill;
    switch (tone) {
    case Install: fill = withOpacity(CatalogActionPalette::amber(), dark ? 0.18 : 0.12); break;
    case Destructive: fill = withOpacity(QColor::fromRgbF(1.0f, 0.18f, 0.20f), dark ? 0.20 : 0.14); break;
    default: fill = dark ? withOpacity(Qt::white, 0.12) : withOpacity(Qt::black, 0.08); break;
    }
    // A pressed dark Install fill ends at 0.18 × 0.78 ≈ 0.14 alpha.
    return withOpacity(fill, pressed ? 0.78 : 1.0);
}

QColor CatalogActionButtonStyle::borderColor(int tone, bool dark, bool pressed)
{
    if (tone != Install)
        return Qt::transparent;
    // Pressing strengthens the border while it weakens the fill: in dark, 0.44 against about 0.36
    // at rest.
    return withOpacity(withOpacity(CatalogActionPalette::copper(), dark ? 0.44 : 0.30), pressed ? 1.0 : 0.82);
}

qreal CatalogActionButtonStyle::borderWidth(int tone)
{
    return tone == Install ? 1.0 : 0.0;
}
