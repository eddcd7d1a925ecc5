/*
 * Compares RunMergeSort::sort with std::stable_sort on the same input and comparator. The rows
 * range from empty and ordered input to reversed, nearly reversed and scattered keys, and since
 * whole entries are compared, a swapped pair of equal keys fails as well.
 */
#include "Features/Sessions/Models/RunMergeSort.h"

#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

// Entries are (key, tag): the sort orders by key alone, so the tags show
// whether ties keep their input order.
using Entries = std::vector<std::pair<int, int>>;
Q_DECLARE_METATYPE(Entries)

namespace {

// Tags are the input positions: keys {5, 4, 4} become (5,0), (4,1), (4,2).
Entries tagged(const std::vector<int> &keys)
{
    Entries entries;
    for (size_t tag = 0; tag < keys.size(); ++tag)
        entries.emplace_back(keys[tag], int(tag));
    return entries;
}

std::vector<int> falling(int from, int count)
{
    std::vector<int> keys;
    for (int step = 0; step < count; ++step)
        keys.push_back(from - step);
    return keys;
}

} // namespace

class tst_RunMergeSort : public QObject
{
    Q_OBJECT

private slots:
    void sortsAsAStableSortDoes_data()
    {
        QTest::addColumn<Entries>("input");
        QTest::newRow("empty") << Entries{};
        QTest::newRow("one") << tagged({4});
        QTest::newRow("in order") << tagged({1, 2, 2, 3, 5});
        QTest::newRow("strictly reversed") << tagged(falling(100, 100));
        // A falling run stops at a tie: reversing across it would swap the tied pair.
        QTest::newRow("reversed with ties") << tagged({5, 4, 4, 3, 3, 3, 1});
        std::vector<int> touched = falling(1000, 1000);
        // The keys fall from 1000 to 1, so index 10 held 990 and index 500 held 500; both raised
        // values break the falling run. The 0 at the end replaces 1 and keeps it falling.
        touched[10] = 2000;
        touched[500] = 1500;
        touched[999] = 0;
        QTest::newRow("reversed but for a few") << tagged(touched);
        std::vector<int> shuffled;
        // The keys go 0, 62, 27, 89, 54 and repeat after 97 steps, so 500 entries also hold many
        // ties that lie far apart.
        for (int step = 0; step < 500; ++step)
            shuffled.push_back((step * 7919) % 97);
        QTest::newRow("many short runs") << tagged(shuffled);
    }

    void sortsAsAStableSortDoes()
    {
        QFETCH(Entries, input);
        const auto byKey = [](const std::pair<int, int> &a, const std::pair<int, int> &b) { return a.first < b.first; };
        Entries expected = input;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        RunMergeSort::sort(input.begin(), input.end(), byKey);
        QCOMPARE(input, expected);
    }
};

QTEST_APPLESS_MAIN(tst_RunMergeSort)
#include "tst_RunMergeSort.moc"
