/*
 * Supplies two opaque colours, each built on its first call and copied out afterwards.
 */
#include "DesignSystem/Components/CatalogActionPalette.h"

QColor CatalogActionPalette::amber()
{
    static const QColor color = QColor::fromRgbF(0.72f, 0.47f, 0.12f);
    return color;
}

QColor CatalogActionPalette::copper()
{
    static const QColor color = QColor::fromRgbF(0.66f, 0.40f, 0.23f);
    return color;
}
