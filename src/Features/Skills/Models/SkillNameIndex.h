#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Looks items up by name; where names repeat, the first item in list order
// wins. Names compare exactly.
namespace SkillNameIndex {

template <typename Item, typename NameOf>
QHash<QString, Item> firstByName(const QList<Item> &items, NameOf &&nameOf)
{
    QHash<QString, Item> index;
    for (const Item &item : items) {
        const QString name = nameOf(item);
        if (!index.contains(name))
            index.insert(name, item);
    }
    return index;
}

} // namespace SkillNameIndex
