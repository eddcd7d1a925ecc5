#pragma once

#include <QQuickItem>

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
