/*
 * Works out the panel's height first and its position second: heights are held between fixed
 * limits and the usable space, then the rectangle is pushed back inside the constraint's margins.
 */
#include "Features/Settings/Shortcut/SettingsShortcutPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace SettingsShortcutPanelGeometry {

qreal constrainedPanelHeight(qreal requestedHeight, const std::optional<QRectF> &constraint)
{
    // A request of 300 in a constraint 200 high gives 180; a constraint 100 high leaves 80, which
    // is raised to the minimum of 96.
    const qreal available = constraint ? constraint->height() - screenAllowance : maximumHeight;
    const qreal upper = std::clamp(available, minimumHeight, maximumHeight);
    return std::min(upper, std::max(requestedHeight, minimumHeight));
}

QRectF anchorAboveSource(const QRectF &source, qreal panelHeight, const QRectF &constraint)
{
    qreal x = std::min(source.left(), constraint.right() - panelWidth - horizontalMargin);
    // Applied after the right limit, so the left margin wins when the constraint is too narrow for
    // both.
    x = std::max(x, constraint.left() + horizontalMargin);
    // The panel's bottom edge sits above the row; the bottom margin wins when both cannot hold.
    qreal y = std::max(source.top() - gapAboveAnchor - panelHeight, constraint.top() + verticalMargin);
    y = std::min(y, constraint.bottom() - verticalMargin - panelHeight);
    return {x, y, panelWidth, panelHeight};
}

QRectF panelFrame(const QRectF &source, qreal currentHeight, const QRectF &constraint)
{
    // The constraint cannot push the height below the minimum, but a smaller current height passes
    // unchanged.
    const qreal height = std::min(currentHeight, std::max(constraint.height() - screenAllowance, minimumHeight));
    return anchorAboveSource(source, height, constraint);
}

QRectF constraintRect(const QRectF &window, const QRectF &availableScreen)
{
    const QRectF visible = window.intersected(availableScreen);
    return visible.isEmpty() ? availableScreen : visible;
}

bool acceptsContentSize(const QSizeF &last, const QSizeF &measured)
{
    if (measured.width() <= 0 || measured.height() <= 0)
        return false;
    return std::abs(measured.width() - last.width()) > sizeTolerance
        || std::abs(measured.height() - last.height()) > sizeTolerance;
}

} // namespace SettingsShortcutPanelGeometry
