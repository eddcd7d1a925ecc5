#pragma once

#include <QList>
#include <QQuickItem>

#include <functional>

// The first item below `item`, depth first, that `matches` accepts.
template <typename Matches>
QQuickItem *findItemWhere(QQuickItem *item, const Matches &matches)
{
    for (QQuickItem *child : item->childItems()) {
        if (matches(child))
            return child;
        if (QQuickItem *found = findItemWhere(child, matches))
            return found;
    }
    return nullptr;
}

// The first item below `item`, depth first, with the given object name.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    return findItemWhere(item, [&name](const QQuickItem *child) { return child->objectName() == name; });
}

// As findItem, skipping hidden items (their children are still searched).
inline QQuickItem *findVisibleItem(QQuickItem *item, const QString &name)
{
    return findItemWhere(item, [&name](const QQuickItem *child) {
        return child->objectName() == name && child->isVisible();
    });
}

// Every item from `item` down that is drawn (visible, not fully transparent)
// and that `matches` accepts; a hidden item's children are passed over too.
inline void collectShownItems(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches,
                              QList<QQuickItem *> &found)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    if (matches(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectShownItems(child, matches, found);
}
