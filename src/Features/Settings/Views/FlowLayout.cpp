/*
 * Lays out visible children in wrapping lines: arrange() does the arithmetic without touching any
 * item, and updatePolish() feeds it the children's implicit sizes and applies the result. Changes
 * to spacing, width, the child list or a child's implicit size or visibility only call polish(),
 * so several of them before a frame share one layout pass.
 */
#include "Features/Settings/Views/FlowLayout.h"

#include <algorithm>

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

FlowLayout::Arrangement FlowLayout::arrange(std::optional<qreal> widthLimit, const QList<QSizeF> &childSizes,
                                            qreal spacing)
{
    Arrangement result;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal extent = 0;
    for (const QSizeF &child : childSizes) {
        // The x > 0 test keeps a line's first child from wrapping, however wide it is. With limit
        // 100, spacing 10 and widths 40, 40, 30, the second child ends at 90 and x becomes 100, so
        // the third would reach 130 and starts a new line.
        if (x > 0 && widthLimit && x + child.width() > *widthLimit) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        result.positions.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, child.height());
        x += child.width() + spacing;
        extent = std::max(extent, x);
    }
    result.size = QSizeF(extent, y + lineHeight);
    return result;
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    polish();
    Q_EMIT spacingChanged();
}

QList<QQuickItem *> FlowLayout::arrangedChildren() const
{
    QList<QQuickItem *> children = childItems();
    children.removeIf([](const QQuickItem *child) { return !child->isVisible(); });
    return children;
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem *> children = arrangedChildren();
    QList<QSizeF> sizes;
    for (const QQuickItem *child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    // Only a width set on the item is a limit. Without one, width() follows the implicit width set
    // below, and using it would feed the layout's own result back in.
    const Arrangement arrangement = arrange(widthValid() ? std::optional<qreal>(width()) : std::nullopt, sizes, m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arrangement.positions[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    }
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Wrapping doesn't depend on height, so a change of height alone needs no new pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}
