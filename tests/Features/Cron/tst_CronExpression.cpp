/*
 * Checks which cron expressions CronExpression::check() accepts and, for the others, what it
 * reports. Each row gives an expression and one number: accepted, wrong field count, or the index
 * of the first bad field. The field count comes before the values, and the result is either a
 * success or an error with a readable description.
 */
#include "Features/Cron/Models/CronExpression.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The expressions the add-job sheet lets through are the ones the core's
// scheduler takes: five fields, each within its values.
class tst_CronExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QString>("expression");
        // -1: accepted; 5: wrong field count; 0-4: the field refused first.
        QTest::addColumn<int>("refused");
        QTest::newRow("every minute") << u"* * * * *"_s << -1;
        QTest::newRow("weekday mornings") << u"0 9 * * 1-5"_s << -1;
        QTest::newRow("steps and lists") << u"*/15 0-6/2 1,15 */3 0,7"_s << -1;
        // The highest value of each field. Weekday 7 is accepted here and 8 is refused further
        // down.
        QTest::newRow("bounds of every field") << u"59 23 31 12 7"_s << -1;
        QTest::newRow("step from a start") << u"5/10 * * * *"_s << -1;
        // Tabs and runs of blanks separate fields just as single spaces do, and outer blanks add
        // no empty field.
        QTest::newRow("blanks around and between") << u"  0\t9  * * *  "_s << -1;
        QTest::newRow("four fields") << u"0 9 * *"_s << 5;
        QTest::newRow("six fields") << u"0 0 9 * * *"_s << 5;
        QTest::newRow("blank") << u"   "_s << 5;
        QTest::newRow("minute 60") << u"60 9 * * *"_s << 0;
        // Minute 61 is out of range as well, but with four fields the count is reported and no
        // field is named.
        QTest::newRow("the issue's expression") << u"61 9 * *"_s << 5;
        QTest::newRow("hour 24") << u"0 24 * * *"_s << 1;
        QTest::newRow("day 0") << u"0 9 0 * *"_s << 2;
        QTest::newRow("day 32") << u"0 9 32 * *"_s << 2;
        QTest::newRow("month 13") << u"0 9 * 13 *"_s << 3;
        QTest::newRow("weekday 8") << u"0 9 * * 8"_s << 4;
        QTest::newRow("backwards range") << u"0 17-9 * * *"_s << 1;
        QTest::newRow("step 0") << u"*/0 * * * *"_s << 0;
        // The gap between the two commas is an empty item, which spoils the whole field.
        QTest::newRow("empty list item") << u"0 9 1,,15 * *"_s << 2;
        QTest::newRow("names are not taken") << u"0 9 * * MON"_s << 4;
        QTest::newRow("negative") << u"-1 9 * * *"_s << 0;
        QTest::newRow("non-ASCII digits") << u"٠ 9 * * *"_s << 0;
        // Too large for a 32-bit integer, so it must be refused instead of wrapping round to some
        // valid minute.
        QTest::newRow("huge number") << u"99999999999 9 * * *"_s << 0;
    }

    void check()
    {
        QFETCH(QString, expression);
        QFETCH(int, refused);
        const auto checked = CronExpression::check(expression);
        QCOMPARE(checked.has_value(), refused < 0);
        if (refused < 0)
            return;
        // Read only here, after the return above has ruled out an accepted expression, which
        // carries no error.
        const CronExpressionError &error = checked.error();
        if (refused == 5) {
            QCOMPARE(error.kind, CronExpressionError::Kind::fieldCount);
        } else {
            QCOMPARE(error.kind, CronExpressionError::Kind::field);
            QCOMPARE(error.fieldIndex, refused);
        }
        QVERIFY(!error.localizedDescription().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CronExpression)
#include "tst_CronExpression.moc"
