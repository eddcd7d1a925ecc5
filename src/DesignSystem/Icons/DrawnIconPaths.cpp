/*
 * Builds the outlines of the drawn icons for any rectangle and can write them as SVG path data.
 * Most shapes are lists of steps in fractions of the rectangle, which build scales and replays
 * into a QPainterPath; the front card of the sidebar icon is made directly as a rounded rectangle.
 * svgPath goes through the same path function and walks the finished elements, so both forms share
 * one geometry.
 */
#include "DesignSystem/Icons/DrawnIconPaths.h"

#include <algorithm>
#include <initializer_list>

namespace {

enum class Op { Move, Line, Curve, Close };

// One drawing step, with (0, 0) the rectangle's top left and (1, 1) its bottom right. The control
// point matters only for Curve, and Close uses neither point.
struct Step
{
    Op op;
    QPointF end;
    QPointF control;
};

constexpr Step move(qreal u, qreal v) { return {Op::Move, {u, v}, {}}; }
constexpr Step line(qreal u, qreal v) { return {Op::Line, {u, v}, {}}; }
// Takes the end point first and the control point second, the reverse of quadTo; build swaps them
// back.
constexpr Step curve(qreal u, qreal v, qreal cu, qreal cv) { return {Op::Curve, {u, v}, {cu, cv}}; }
constexpr Step close() { return {Op::Close, {}, {}}; }

QPainterPath build(std::initializer_list<Step> steps, const QRectF &r)
{
    // In a rectangle at (10, 20) of 40 × 80, the point (0.5, 0.25) lands on (30, 40). Each axis
    // scales by itself, so a rectangle that is not square stretches the shape.
    const auto at = [&r](QPointF p) { return QPointF(r.x() + p.x() * r.width(), r.y() + p.y() * r.height()); };
    QPainterPath path;
    for (const Step &step : steps) {
        switch (step.op) {
        case Op::Move: path.moveTo(at(step.end)); break;
        case Op::Line: path.lineTo(at(step.end)); break;
        case Op::Curve: path.quadTo(at(step.control), at(step.end)); break;
        case Op::Close: path.closeSubpath(); break;
        }
    }
    return path;
}

// The faces draw into the rectangle widened by 0.42 of its width on each side
// and heightened by 0.34 of its height; their points all fall inside it.
QRectF faceRect(const QRectF &r)
{
    // A 100 × 100 rectangle at the origin becomes 184 × 168 at (−42, −34). The centre stays at
    // (50, 50), and the eye's start at (0.31, 0.48) falls on about (15, 46.6).
    return r.adjusted(-0.42 * r.width(), -0.34 * r.height(), 0.42 * r.width(), 0.34 * r.height());
}

// The header icons are drawn on a grid of 22 × 22 units.
constexpr qreal gridUnit = 1.0 / 22;
// The grid helpers only divide by 22, so 11 becomes 0.5 and the steps then scale like the others.
constexpr Step gridMove(qreal x, qreal y) { return move(x * gridUnit, y * gridUnit); }
constexpr Step gridLine(qreal x, qreal y) { return line(x * gridUnit, y * gridUnit); }
constexpr Step gridCurve(qreal x, qreal y, qreal cx, qreal cy)
{
    return curve(x * gridUnit, y * gridUnit, cx * gridUnit, cy * gridUnit);
}

// A card whose corners follow the shorter side's unit.
QPainterPath projectSidebarFrontCard(const QRectF &r)
{
    const qreal sx = r.width() * gridUnit;
    const qreal sy = r.height() * gridUnit;
    const QRectF card(r.x() + 3.65 * sx, r.y() + 6.85 * sy, 9.85 * sx, 12.95 * sy);
    // One radius for both axes keeps the corners circular: in a 44 × 22 rectangle the units are 2
    // and 1, and the radius is 2.7.
    const qreal radius = 2.7 * std::min(sx, sy);
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    return path;
}

} // namespace

QPainterPath DrawnIconPaths::path(Shape shape, const QRectF &rect)
{
    switch (shape) {
    case AgentOpenFace:
        // One eye is an arc and the other an upright stroke; close() acts on the latest move only,
        // so it joins just the mouth.
        return build({move(0.31, 0.48), curve(0.43, 0.48, 0.37, 0.34), move(0.63, 0.37), line(0.63, 0.49),
                      move(0.43, 0.55), curve(0.57, 0.55, 0.50, 0.50), curve(0.50, 0.72, 0.58, 0.72),
                      curve(0.43, 0.55, 0.42, 0.72), close()},
                     faceRect(rect));
    case AgentClosedFace:
        // Two arcs for the eyes and one for the mouth, all left open.
        return build({move(0.31, 0.48), curve(0.43, 0.48, 0.37, 0.35), move(0.57, 0.48),
                      curve(0.69, 0.48, 0.63, 0.35), move(0.42, 0.57), curve(0.58, 0.57, 0.50, 0.68)},
                     faceRect(rect));
    case ClosedWorkspaceFolder:
        // The body is closed first; the line across it is a separate open subpath.
        return build({move(0.17, 0.34), curve(0.31, 0.23, 0.18, 0.26), line(0.44, 0.23),
                      curve(0.54, 0.32, 0.49, 0.23), line(0.80, 0.32), curve(0.88, 0.40, 0.85, 0.32),
                      line(0.88, 0.72), curve(0.78, 0.82, 0.88, 0.78), line(0.22, 0.82),
                      curve(0.12, 0.72, 0.12, 0.78), line(0.12, 0.44), curve(0.17, 0.34, 0.12, 0.38), close(),
                      move(0.13, 0.43), line(0.87, 0.43)},
                     rect);
    case OpenWorkspaceFolder:
        // The back and the line across it stay open, and only the front flap, begun by the last
        // move, is closed.
        return build({move(0.17, 0.36), curve(0.31, 0.25, 0.18, 0.28), line(0.43, 0.25),
                      curve(0.53, 0.34, 0.48, 0.25), line(0.81, 0.34), curve(0.88, 0.42, 0.86, 0.34),
                      line(0.88, 0.49), move(0.13, 0.45), line(0.87, 0.45), move(0.16, 0.48),
                      curve(0.30, 0.39, 0.19, 0.42), line(0.83, 0.39), curve(0.89, 0.47, 0.88, 0.40),
                      line(0.77, 0.78), curve(0.66, 0.84, 0.74, 0.84), line(0.20, 0.84),
                      curve(0.11, 0.74, 0.12, 0.83), line(0.16, 0.48), close()},
                     rect);
    case OpenWorkspaceInFinderOutline:
        return build({gridMove(7.5, 4.5), gridLine(13.5, 4.5), gridLine(17.5, 8.5), gridLine(17.5, 17.5),
                      gridCurve(16, 19, 17.5, 19), gridLine(6, 19), gridCurve(4.5, 17.5, 4.5, 19), gridLine(4.5, 6),
                      gridCurve(6, 4.5, 4.5, 4.5), close()},
                     rect);
    case OpenWorkspaceInFinderFold:
        // Both ends stop 0.25 units inside the outline's edges at 4.5 and 17.5.
        return build({gridMove(13.5, 4.75), gridLine(13.5, 8.5), gridLine(17.25, 8.5)}, rect);
    case SecondaryProjectSidebarBack:
        // Only the part of the back card that shows is drawn: it ends at x = 14.25, just right of
        // the front card's edge at 3.65 + 9.85 = 13.5.
        return build({gridMove(8.5, 4.45), gridCurve(10.45, 3.35, 9.1, 3.65), gridLine(15.75, 3.35),
                      gridCurve(18.65, 6.25, 18.65, 3.35), gridLine(18.65, 15.1), gridCurve(15.75, 18, 18.65, 18),
                      gridLine(14.25, 18)},
                     rect);
    case SecondaryProjectSidebarFront:
        return projectSidebarFrontCard(rect);
    }
    // A value that matches no case gives an empty path, for which svgPath returns an empty string.
    return {};
}

// At 22 × 22 the fold of the Finder icon comes out as "M13.5 4.75 L13.5 8.5 L17.25 8.5".
QString DrawnIconPaths::svgPath(int shape, qreal width, qreal height)
{
    const QPainterPath painterPath = path(Shape(shape), QRectF(0, 0, width, height));
    QString data;
    // QString::number writes a decimal point whatever the locale, as SVG needs, with up to six
    // significant digits.
    const auto point = [](const QPointF &p) { return QString::number(p.x()) + QLatin1Char(' ') + QString::number(p.y()); };
    for (int i = 0; i < painterPath.elementCount(); ++i) {
        const QPainterPath::Element element = painterPath.elementAt(i);
        // Closing a subpath leaves no element kind of its own: QPainterPath stores a line back to
        // the start where one is needed, so the data has no Z command.
        if (element.isMoveTo()) {
            data += QStringLiteral("M") + point(element) + QLatin1Char(' ');
        } else if (element.isLineTo()) {
            data += QStringLiteral("L") + point(element) + QLatin1Char(' ');
        } else if (element.isCurveTo()) {
            // quadTo is stored as a cubic curve: two control points and the end.
            const QPointF c1 = element;
            const QPointF c2 = painterPath.elementAt(i + 1);
            const QPointF end = painterPath.elementAt(i + 2);
            data += QStringLiteral("C") + point(c1) + QLatin1Char(' ') + point(c2) + QLatin1Char(' ') + point(end)
                + QLatin1Char(' ');
            // Passes the two elements already read; the loop's own increment passes the first.
            i += 2;
        }
    }
    return data.trimmed();
}

qreal DrawnIconPaths::lineWidth(qreal size)
{
    // Size 24 gives 1.92, while size 16 would give 1.28 and is raised to 1.35.
    return std::max(0.08 * size, 1.35);
}
