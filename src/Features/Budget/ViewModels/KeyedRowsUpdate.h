/*
 * Works out the smallest single block of rows to replace between two lists and reports it through
 * callbacks. Rows are matched by key from the front and then from the back; what lies between is
 * removed and inserted as one block, so a moved row counts as removed and inserted.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>
#include <functional>

// Brings a list model's rows from `rows` to `next` with fine-grained signals:
// the rows whose keys differ between the common head and tail are removed and
// inserted, the kept rows that changed get dataChanged.
template <typename Row, typename Key>
class KeyedRowsUpdate
{
public:
    using KeyOf = std::function<Key(const Row &)>;
    using Signals = std::function<void(int first, int last)>;

    // The callbacks are called without a check, so each one that an update reaches must be set.
    struct Hooks
    {
        std::function<void(int, int)> beginRemove;
        std::function<void()> endRemove;
        std::function<void(int, int)> beginInsert;
        std::function<void()> endInsert;
        std::function<void(int)> changed;
    };

    static void apply(QList<Row> &rows, const QList<Row> &next, const KeyOf &keyOf, const Hooks &hooks)
    {
        const int oldSize = int(rows.size());
        const int newSize = int(next.size());
        int head = 0;
        while (head < oldSize && head < newSize && keyOf(rows.at(head)) == keyOf(next.at(head)))
            ++head;
        int tail = 0;
        // The tail may only use rows the head left over, so that no row is counted twice. From A
        // to A A the head is 1 and the tail 0, which inserts row 1.
        while (tail < oldSize - head && tail < newSize - head
               && keyOf(rows.at(oldSize - 1 - tail)) == keyOf(next.at(newSize - 1 - tail)))
            ++tail;

        // Collected while `rows` still holds the old contents, but as positions in the new list,
        // since the callbacks run after the block is replaced.
        QList<int> changedRows;
        for (int i = 0; i < head; ++i) {
            if (!(rows.at(i) == next.at(i)))
                changedRows.append(i);
        }
        for (int i = 0; i < tail; ++i) {
            if (!(rows.at(oldSize - 1 - i) == next.at(newSize - 1 - i)))
                changedRows.append(newSize - 1 - i);
        }

        // From A B C D to A X D, head and tail are both 1: rows 1 to 2 are removed, then row 1 is
        // inserted.
        if (oldSize - tail > head) {
            hooks.beginRemove(head, oldSize - tail - 1);
            rows.remove(head, oldSize - tail - head);
            hooks.endRemove();
        }
        if (newSize - tail > head) {
            hooks.beginInsert(head, newSize - tail - 1);
            for (int i = head; i < newSize - tail; ++i)
                rows.insert(i, next.at(i));
            hooks.endInsert();
        }
        // Gives the kept rows their new contents before `changed` is called, so that a view
        // reading them then gets the new values.
        rows = next;
        for (const int row : changedRows)
            hooks.changed(row);
    }
};
