#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

// Size and place of the settings shortcut panel, an overlay inside the main
// window. Rectangles are in window coordinates with y growing downward; the
// constraint is the window's part inside its screen's available geometry.
namespace SettingsShortcutPanelGeometry {

inline constexpr qreal panelWidth = 280;
inline constexpr qreal minimumHeight = 96;
inline constexpr qreal maximumHeight = 240;
inline constexpr qreal screenAllowance = 20;
inline constexpr qreal gapAboveAnchor = 8;
inline constexpr qreal horizontalMargin = 12;
inline constexpr qreal verticalMargin = 10;
inline constexpr qreal sizeTolerance = 0.5;

// Without a constraint (no window yet) the tallest panel is assumed to fit.
qreal constrainedPanelHeight(qreal requestedHeight, const std::optional<QRectF> &constraint);
QRectF anchorAboveSource(const QRectF &source, qreal panelHeight, const QRectF &constraint);
// Where the panel goes for a given current height: shrunk to the usable height first.
QRectF panelFrame(const QRectF &source, qreal currentHeight, const QRectF &constraint);
// The window's part that lies on its screen; the screen alone when they do not meet.
QRectF constraintRect(const QRectF &window, const QRectF &availableScreen);
// A measured menu size is taken only when it is real and differs noticeably.
bool acceptsContentSize(const QSizeF &last, const QSizeF &measured);

} // namespace SettingsShortcutPanelGeometry
