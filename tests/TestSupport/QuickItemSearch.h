#pragma once

#include <QQuickItem>

// The first item below `item`, depth first, with the given object name.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
