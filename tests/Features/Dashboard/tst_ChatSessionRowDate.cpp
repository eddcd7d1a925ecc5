#include "Features/Dashboard/Sidebar/ChatSessionRowDate.h"

#include <QTest>

// The age beside a chat title, with the clock and the time zone fixed so
// that day boundaries fall where each row says.
class ChatSessionRowDateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortRelative_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");

        const QTimeZone shanghai("Asia/Shanghai");
        const QDateTime afternoon(QDate(2026, 3, 18), QTime(15, 30, 0), shanghai);
        const QDateTime justAfterMidnight(QDate(2026, 3, 18), QTime(0, 0, 20), shanghai);

        QTest::newRow("30 s") << afternoon << qint64(30) << QStringLiteral("now");
        QTest::newRow("59 s") << afternoon << qint64(59) << QStringLiteral("now");
        QTest::newRow("60 s") << afternoon << qint64(60) << QStringLiteral("1m");
        QTest::newRow("3599 s") << afternoon << qint64(3599) << QStringLiteral("59m");
        QTest::newRow("3600 s") << afternoon << qint64(3600) << QStringLiteral("1h");
        QTest::newRow("2 h 10 m") << afternoon << qint64(2 * 3600 + 600) << QStringLiteral("2h");
        QTest::newRow("start of today") << afternoon << qint64(15 * 3600 + 1800) << QStringLiteral("15h");
        QTest::newRow("40 s across midnight") << justAfterMidnight << qint64(40) << QStringLiteral("昨天");
        QTest::newRow("early yesterday") << afternoon << qint64(39 * 3600) << QStringLiteral("昨天");
        QTest::newRow("3 days") << afternoon << qint64(3 * 86400) << QStringLiteral("3 天前");
        QTest::newRow("6 days") << afternoon << qint64(6 * 86400) << QStringLiteral("6 天前");
        QTest::newRow("7 days") << afternoon << qint64(7 * 86400) << QStringLiteral("03-11");
        QTest::newRow("last year") << afternoon << qint64(400 * 86400) << QStringLiteral("02-11");
        QTest::newRow("a minute ahead") << afternoon << qint64(-60) << QStringLiteral("now");
        QTest::newRow("tomorrow") << afternoon << qint64(-86400) << QStringLiteral("now");
    }

    void shortRelative()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime date = now.addSecs(-secondsAgo).toUTC();
        QCOMPARE(ChatSessionRowDate::shortRelative(date, now, QTimeZone("Asia/Shanghai")), expected);
    }

    // The same instant is "yesterday" in one zone and hours ago in another.
    void daysFollowTheGivenZone()
    {
        const QDateTime now(QDate(2026, 3, 18), QTime(1, 0, 0), Qt::UTC);
        const QDateTime date = now.addSecs(-2 * 3600);
        QCOMPARE(ChatSessionRowDate::shortRelative(date, now, QTimeZone::utc()), QStringLiteral("昨天"));
        QCOMPARE(ChatSessionRowDate::shortRelative(date, now, QTimeZone("Asia/Shanghai")), QStringLiteral("2h"));
    }
};

QTEST_GUILESS_MAIN(ChatSessionRowDateTest)
#include "tst_ChatSessionRowDate.moc"
