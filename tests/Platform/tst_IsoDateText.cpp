/*
 * Checks the UTC text that IsoDateText writes for a moment, in whole seconds and in milliseconds.
 * The first test pins literal strings; the table test compares the seconds text with Qt's own
 * formatting, at dates where calendar arithmetic easily slips.
 */
#include "Platform/IsoDateText.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

class tst_IsoDateText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesUtcInBothPrecisions()
    {
        // 11:30:05.250 at +02:00 is 09:30:05.250 UTC.
        const QDateTime local(QDate(2026, 3, 1), QTime(11, 30, 5, 250), QTimeZone(2 * 3600));
        QCOMPARE(IsoDateText::seconds(local), QStringLiteral("2026-03-01T09:30:05Z"));
        QCOMPARE(IsoDateText::milliseconds(local), QStringLiteral("2026-03-01T09:30:05.250Z"));
        // A whole second keeps its three zeros instead of losing the fraction.
        const QDateTime whole(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
        QCOMPARE(IsoDateText::milliseconds(whole), QStringLiteral("2026-03-01T09:30:00.000Z"));
    }

    // Written from the moment's fields, not through a date format: the text
    // must be the one the format gives.
    void secondsTextIsTheFormattedText_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("utc") << QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::UTC);
        QTest::newRow("fraction dropped") << QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 999), Qt::UTC);
        // This moment is -999 ms from the epoch; a division that truncates toward zero would move
        // it to 1970-01-01T00:00:00.
        QTest::newRow("fraction before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 1), Qt::UTC);
        // 01:00 at +02:00 is 23:00 UTC on the day before, here 2024-02-29.
        QTest::newRow("offset across a day") << QDateTime(QDate(2024, 3, 1), QTime(1, 0), QTimeZone(2 * 3600));
        QTest::newRow("local") << QDateTime(QDate(2025, 7, 1), QTime(12, 0), Qt::LocalTime);
        // Berlin sets its clocks back that night, so 02:30 occurs twice; both sides of the
        // comparison start from the same QDateTime.
        QTest::newRow("zone") << QDateTime(QDate(2025, 10, 26), QTime(2, 30), QTimeZone("Europe/Berlin"));
        QTest::newRow("leap day") << QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("first day") << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("year 999") << QDateTime(QDate(999, 12, 31), QTime(0, 0), Qt::UTC);
        QTest::newRow("last second") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("year before 1") << QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59), Qt::UTC);
        // Qt formats an invalid date as an empty string, so seconds must give one too.
        QTest::newRow("invalid") << QDateTime();
    }
    void secondsTextIsTheFormattedText()
    {
        QFETCH(QDateTime, date);
        QCOMPARE(IsoDateText::seconds(date), date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    }
};

QTEST_GUILESS_MAIN(tst_IsoDateText)
#include "tst_IsoDateText.moc"
