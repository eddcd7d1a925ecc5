/*
 * Drives a model through a fixed series of row lists and compares what it shows after each.
 * Persistent indexes taken just before a list is fed tell whether rows survived it. Each step
 * starts from the rows the one before left, so the order of the lists matters.
 */
#include "KeyedListModelCheck.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

QList<QList<KeyedRow>> refreshes()
{
    const auto row = [](const char *key, int version) {
        return KeyedRow{QString::fromLatin1(key), QStringLiteral("%1 v%2").arg(QLatin1String(key)).arg(version)};
    };
    return {
        {row("a", 1), row("b", 1), row("c", 1), row("d", 1)}, // into an empty model
        {row("a", 1), row("c", 2), row("d", 1), row("e", 1)}, // b gone, c changed, e added
        {row("e", 1), row("a", 2), row("c", 2), row("d", 1)}, // e to the front, a changed
        {row("c", 2), row("f", 1), row("e", 1)},              // a and d gone, f between, reordered
        {},                                                    // all gone
    };
}

void compareRows(const KeyedListModelProbe &probe, const QList<KeyedRow> &expected)
{
    // The count includes the firstRow leading rows, whose contents are not compared.
    QCOMPARE(probe.model->rowCount(), probe.firstRow + int(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QModelIndex index = probe.model->index(probe.firstRow + int(i), 0);
        QCOMPARE(index.data(probe.keyRole).toString(), probe.keyText(expected.at(i).key));
        QCOMPARE(index.data(probe.textRole).toString(), expected.at(i).text);
    }
}

} // namespace

void checkKeyedRefreshes(const KeyedListModelProbe &probe)
{
    QAbstractItemModelTester tester(probe.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(probe.model, &QAbstractItemModel::modelReset);
    for (const QList<KeyedRow> &fed : refreshes()) {
        // Keyed by the text the model's key role gives, which is why fed keys go through keyText()
        // before they are compared with it.
        QHash<QString, QPersistentModelIndex> before;
        for (int row = probe.firstRow; row < probe.model->rowCount(); ++row) {
            const QModelIndex index = probe.model->index(row, 0);
            before.insert(index.data(probe.keyRole).toString(), QPersistentModelIndex(index));
        }
        probe.show(fed);
        const QList<KeyedRow> expected = probe.shown(fed);
        compareRows(probe, expected);
        // A failed QCOMPARE in compareRows() returns from that function only, so the failure is
        // asked for here.
        if (QTest::currentTestFailed())
            return;
        // In the second refresh b is missing from the expected rows, so its index must be invalid,
        // while those of a, c and d must still lead to their keys.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const bool kept = std::any_of(expected.cbegin(), expected.cend(), [&](const KeyedRow &row) {
                return probe.keyText(row.key) == it.key();
            });
            QCOMPARE(it.value().isValid(), kept);
            if (kept)
                QCOMPARE(it.value().data(probe.keyRole).toString(), it.key());
        }
        QCOMPARE(resets.count(), 0);
    }
}
