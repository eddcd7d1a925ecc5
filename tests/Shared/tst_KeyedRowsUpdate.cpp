/*
 * Checks that KeyedRowsUpdate::apply brings a list model from one list of keyed rows to another
 * with signals that views can follow. Each data row fills a new ItemListModel with `before`,
 * attaches signal spies, then sets `after`, so the spies count only what the second step emits.
 * Lists are written as short texts, and the result is read back through data() and compared as
 * text. A QAbstractItemModelTester watches the model meanwhile and fails the test when signals and
 * row counts disagree. A last test follows persistent indexes through one mixed update.
 */
#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// "a1" is the row keyed "a" at version 1.
struct Item
{
    QString key;
    int version = 0;

    // Compares key and version, so "a1" and "a2" are unequal although they share a key.
    friend bool operator==(const Item &, const Item &) = default;
};

// Rows from a text like "a1 b1 c2".
QList<Item> items(const QString &text)
{
    QList<Item> result;
    // The first character is the key and the rest the version: "c12" gives key "c", version 12.
    // Skipping empty parts makes an empty text an empty list instead of one row with an empty key.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.append({word.left(1), word.mid(1).toInt()});
    return result;
}

QString text(const QList<Item> &rows)
{
    QStringList words;
    for (const Item &item : rows)
        words.append(item.key + QString::number(item.version));
    return words.join(QLatin1Char(' '));
}

// A list of items after `leading` fixed rows, as a model leading with a "default" entry has.
class ItemListModel : public QAbstractListModel
{
public:
    explicit ItemListModel(int leading)
        : m_leading(leading)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_leading + int(m_items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        if (index.row() < m_leading)
            return QStringLiteral("leading");
        // Model rows count the leading ones too: with one leading row, row 1 shows m_items[0].
        const Item &item = m_items.at(index.row() - m_leading);
        return item.key + QString::number(item.version);
    }

    void setItems(const QList<Item> &next)
    {
        // The key leaves out the version, so "c1" and "c2" are one row whose value changed.
        // m_leading goes along because model rows and positions in m_items differ by that much.
        KeyedRowsUpdate::apply(*this, m_items, next, [](const Item &item) { return item.key; }, m_leading);
    }
    QString shownText() const
    {
        // Reads through index() and data() as a view would, so a wrong row offset shows up here,
        // which reading m_items directly would hide.
        QStringList words;
        for (int row = m_leading; row < rowCount(); ++row)
            words.append(index(row).data().toString());
        return words.join(QLatin1Char(' '));
    }

private:
    // The begin and end functions for row changes are protected in QAbstractItemModel, so the
    // updater needs friendship to call them. Without the `::` this would declare another class
    // inside the unnamed namespace.
    friend class ::KeyedRowsUpdate;

    int m_leading;
    QList<Item> m_items;
};

} // namespace

class tst_KeyedRowsUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheNewList_data()
    {
        QTest::addColumn<int>("leading");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("changed"); // keys of kept rows whose value changed
        QTest::addColumn<bool>("moves");
        QTest::addColumn<bool>("resets");
        struct Case
        {
            const char *name;
            const char *before;
            const char *after;
            const char *changed;
            bool moves;
            bool resets;
        };
        // In the repeated-keys case the two old "a" rows pair with the first two new ones, a1 with
        // a1 and a2 with a2, so nothing counts as changed and a3 is an insertion. Keys in the
        // `changed` column must be in sorted order, as the test sorts what it collects.
        const Case cases[] = {
            {"unchanged", "a1 b1 c1", "a1 b1 c1", "", false, false},
            {"into an empty list", "", "a1 b1", "", false, false},
            {"appended", "a1 b1", "a1 b1 c1", "", false, false},
            {"prepended", "b1 c1", "a1 b1 c1", "", false, false},
            {"middle removed", "a1 b1 c1 d1", "a1 d1", "", false, false},
            {"all removed", "a1 b1", "", "", false, false},
            {"values changed in place", "a1 b1 c1", "a2 b1 c3", "a c", false, false},
            {"last moved to the front", "a1 b1 c1 d1", "d1 a1 b1 c1", "", true, false},
            {"reversed and changed", "a1 b1 c1 d1", "d1 c2 b1 a1", "c", true, false},
            {"removed, inserted, moved and changed", "a1 b1 c1 d1", "e1 c2 a1 f1", "c", true, false},
            {"repeated keys pair up in order", "a1 a2 b1", "b1 a1 a2 a3", "", true, false},
            {"nothing kept", "a1 b1", "c1 d1", "", false, true},
        };
        // Runs the 12 cases with and without a leading row, 24 data rows in total, so that a
        // forgotten offset fails.
        for (const int leading : {0, 1}) {
            for (const Case &c : cases) {
                QTest::addRow("%s, %d leading", c.name, leading)
                    << leading << QString::fromLatin1(c.before) << QString::fromLatin1(c.after)
                    << QString::fromLatin1(c.changed) << c.moves << c.resets;
            }
        }
    }

    void followsTheNewList()
    {
        QFETCH(int, leading);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, changed);
        QFETCH(bool, moves);
        QFETCH(bool, resets);

        ItemListModel model(leading);
        model.setItems(items(before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moveSpy(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QStringList changedKeys;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &first, const QModelIndex &last) {
                    // One signal may cover several rows. They are read as the signal arrives,
                    // because a later move or insertion could renumber them.
                    for (int row = first.row(); row <= last.row(); ++row)
                        changedKeys.append(model.index(row).data().toString().left(1));
                });

        model.setItems(items(after));

        QCOMPARE(model.shownText(), text(items(after)));
        QCOMPARE(resetSpy.count(), resets ? 1 : 0);
        // Only whether rows moved is fixed; the number of moves is left to the updater.
        QCOMPARE(moveSpy.count() > 0, moves);
        if (resets)
            return;
        // Sorting makes the order of the signals irrelevant, but a row announced twice still
        // fails: "c c" is not "c".
        changedKeys.sort();
        QCOMPARE(changedKeys.join(QLatin1Char(' ')), changed);
        if (before == after)
            QVERIFY(insertSpy.isEmpty() && removeSpy.isEmpty() && changedKeys.isEmpty());
    }

    // A row the update keeps is the same row to views: its index follows it.
    void keptRowsKeepTheirIndexes()
    {
        ItemListModel model(0);
        model.setItems(items(QStringLiteral("a1 b1 c1 d1")));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QPersistentModelIndex a(model.index(0));
        const QPersistentModelIndex b(model.index(1));
        const QPersistentModelIndex d(model.index(3));

        // Row d goes from 3 to 0 with a new version, a goes from 0 to 2, b and c are removed and e
        // is inserted between the kept rows. A persistent index turns invalid once its row is
        // removed.
        model.setItems(items(QStringLiteral("d2 e1 a1")));

        QCOMPARE(d.row(), 0);
        QCOMPARE(d.data().toString(), QStringLiteral("d2"));
        QCOMPARE(a.row(), 2);
        QVERIFY(!b.isValid());
    }
};

QTEST_GUILESS_MAIN(tst_KeyedRowsUpdate)
#include "tst_KeyedRowsUpdate.moc"
