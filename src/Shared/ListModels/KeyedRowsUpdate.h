#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <type_traits>

// Brings a list model's rows to a new list with fine-grained signals, matching
// rows by a key taken from their data: rows whose key is gone are removed, new
// keys inserted, kept rows moved into the new order, and kept rows whose value
// changed get dataChanged. Only a list that keeps no key at all resets. Equal
// keys pair up in their order. A model using it declares
// `friend class KeyedRowsUpdate;` so that the row signals can be sent for it.
class KeyedRowsUpdate
{
public:
    // `rows` are shown from the model's row `firstRow` on (a model may lead
    // with fixed rows); afterwards `rows == next`.
    template <typename Model, typename Row, typename KeyOf>
    static void apply(Model &model, QList<Row> &rows, const QList<Row> &next, const KeyOf &keyOf, int firstRow = 0)
    {
        using Key = std::decay_t<std::invoke_result_t<const KeyOf &, const Row &>>;
        QHash<Key, qsizetype> wanted;
        for (const Row &row : next)
            ++wanted[keyOf(row)];
        if (!rows.isEmpty() && !next.isEmpty() && !sharesKey(rows, wanted, keyOf)) {
            model.beginResetModel();
            rows = next;
            model.endResetModel();
            return;
        }
        removeUnwanted(model, rows, std::move(wanted), keyOf, firstRow);
        placeInOrder(model, rows, next, keyOf, firstRow);
        markChanged(model, rows, next, firstRow);
    }

private:
    template <typename Row, typename Key, typename KeyOf>
    static bool sharesKey(const QList<Row> &rows, const QHash<Key, qsizetype> &wanted, const KeyOf &keyOf)
    {
        return std::any_of(rows.cbegin(), rows.cend(), [&](const Row &row) { return wanted.contains(keyOf(row)); });
    }

    // Removes, in runs, the rows whose key `next` lacks or holds fewer times.
    template <typename Model, typename Row, typename Key, typename KeyOf>
    static void removeUnwanted(Model &model, QList<Row> &rows, QHash<Key, qsizetype> wanted, const KeyOf &keyOf,
                               int firstRow)
    {
        QList<bool> keep(rows.size(), false);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto it = wanted.find(keyOf(rows.at(i)));
            if (it != wanted.end() && *it > 0) {
                --*it;
                keep[i] = true;
            }
        }
        for (qsizetype end = rows.size(); end > 0;) {
            if (keep.at(end - 1)) {
                --end;
                continue;
            }
            qsizetype start = end - 1;
            while (start > 0 && !keep.at(start - 1))
                --start;
            model.beginRemoveRows({}, firstRow + int(start), firstRow + int(end - 1));
            rows.remove(start, end - start);
            model.endRemoveRows();
            end = start;
        }
    }

    // Walks the new order: a kept row found further down moves up into place,
    // each run of new keys is inserted at once.
    template <typename Model, typename Row, typename KeyOf>
    static void placeInOrder(Model &model, QList<Row> &rows, const QList<Row> &next, const KeyOf &keyOf, int firstRow)
    {
        using Key = std::decay_t<std::invoke_result_t<const KeyOf &, const Row &>>;
        QHash<Key, qsizetype> unplaced;
        for (const Row &row : std::as_const(rows))
            ++unplaced[keyOf(row)];
        for (qsizetype i = 0; i < next.size();) {
            const Key key = keyOf(next.at(i));
            if (i < rows.size() && keyOf(rows.at(i)) == key) {
                --unplaced[key];
                ++i;
                continue;
            }
            if (unplaced.value(key) > 0) {
                qsizetype from = i + 1;
                while (keyOf(rows.at(from)) != key)
                    ++from;
                model.beginMoveRows({}, firstRow + int(from), firstRow + int(from), {}, firstRow + int(i));
                rows.move(from, i);
                model.endMoveRows();
                --unplaced[key];
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < next.size() && unplaced.value(keyOf(next.at(end))) == 0)
                ++end;
            model.beginInsertRows({}, firstRow + int(i), firstRow + int(end - 1));
            for (; i < end; ++i)
                rows.insert(i, next.at(i));
            model.endInsertRows();
        }
    }

    // Takes the new values of kept rows, one dataChanged per run of changed rows.
    template <typename Model, typename Row>
    static void markChanged(Model &model, QList<Row> &rows, const QList<Row> &next, int firstRow)
    {
        for (qsizetype i = 0; i < rows.size();) {
            if (rows.at(i) == next.at(i)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            for (; end < rows.size() && !(rows.at(end) == next.at(end)); ++end)
                rows[end] = next.at(end);
            Q_EMIT model.dataChanged(model.index(firstRow + int(i), 0), model.index(firstRow + int(end - 1), 0));
            i = end;
        }
    }
};
