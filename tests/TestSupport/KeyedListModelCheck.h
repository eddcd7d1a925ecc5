#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>

// A row as the check feeds it to a model: the key that makes it the same row
// across refreshes, and a text that tells its versions apart.
struct KeyedRow
{
    QString key;
    QString text;
};

// A list model under check and how to feed it rows.
struct KeyedListModelProbe
{
    QAbstractItemModel *model = nullptr;
    std::function<void(const QList<KeyedRow> &)> show;
    int keyRole = Qt::DisplayRole;
    int textRole = Qt::DisplayRole;
    // Rows the model shows ahead of the fed ones.
    int firstRow = 0;
    // How the model's key role writes a fed key, e.g. as the UUID made from it.
    std::function<QString(const QString &)> keyText = [](const QString &key) { return key; };
    // The fed rows the model shows, e.g. the first few for a filter.
    std::function<QList<KeyedRow>(const QList<KeyedRow> &)> shown = [](const QList<KeyedRow> &rows) { return rows; };
};

// Builds a probe whose model and sources are children of `owner`.
using KeyedListModelFactory = std::function<KeyedListModelProbe(QObject *owner)>;
Q_DECLARE_METATYPE(KeyedListModelFactory)

// Feeds refreshes that insert, remove, change and reorder rows to a model
// watched by QAbstractItemModelTester. After each, the model reads as fed,
// a kept row keeps its persistent index, a removed one loses it, and the model
// never resets. Failures are reported through QTest.
void checkKeyedRefreshes(const KeyedListModelProbe &probe);
