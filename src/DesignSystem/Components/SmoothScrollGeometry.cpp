/*
 * Turns a scroll offset and the heights of content, viewport and track into the indicator's
 * position, with floors that keep tiny or empty sizes usable.
 */
#include "DesignSystem/Components/SmoothScrollGeometry.h"

#include <algorithm>

bool SmoothScrollGeometry::overflows(qreal contentHeight, qreal viewportHeight)
{
    return std::max(contentHeight, 1.0) > std::max(viewportHeight, 1.0) + overflowThreshold;
}

qreal SmoothScrollGeometry::progress(qreal offsetY, qreal contentHeight, qreal viewportHeight)
{
    const qreal range = std::max(contentHeight - viewportHeight, 1.0);
    const qreal value = offsetY / range;
    return value <= 0 ? 0 : std::min(value, 1.0);
}

qreal SmoothScrollGeometry::indicatorCenterY(qreal offsetY, qreal contentHeight, qreal viewportHeight,
                                             qreal trackHeight)
{
    // A track of 300 leaves 300 − 38 − 24 = 238, so the centre runs from 31 to 269.
    const qreal travel = std::max(trackHeight - indicatorHeight - 2 * edgeInset, 0.0);
    return edgeInset + indicatorHeight / 2 + progress(offsetY, contentHeight, viewportHeight) * travel;
}
