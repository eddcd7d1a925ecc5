/*
 * Checks the short age text in English and Simplified Chinese by passing the current time and the
 * zone to `shortRelative` as arguments. One table of ages is expanded into a test row per
 * language, and a second test keeps the instants and changes the zone alone. The language is
 * shared by the whole process, so each test sets it before formatting, and the cleanup puts back
 * "system".
 */
#include "Features/Dashboard/Sidebar/ChatSessionRowDate.h"
#include "Localization/LanguageManager.h"

#include "TestHome.h"

#include <QSettings>
#include <QTest>

#include <memory>

// The age beside a chat title in each language, with the clock and the time
// zone fixed so that day boundaries fall where each row says.
class ChatSessionRowDateTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // The home comes first because the settings path lies inside it. That path applies to
        // settings objects made later, so both steps come before the first language choice.
        m_home = std::make_unique<TestHome>();
        // Language choices made here stay out of the settings other tests read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home->filePath("settings"));
    }

    void cleanupTestCase() { LanguageManager::shared()->setSelectedLanguage(QStringLiteral("system")); }

    void shortRelative_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");

        const QTimeZone shanghai("Asia/Shanghai");
        const QDateTime afternoon(QDate(2026, 3, 18), QTime(15, 30, 0), shanghai);
        // Twenty seconds into the day, so going back 40 seconds lands on 23:59:40 of the day
        // before: the text is "Yesterday" although less than a minute has passed.
        const QDateTime justAfterMidnight(QDate(2026, 3, 18), QTime(0, 0, 20), shanghai);

        struct Row
        {
            const char *name;
            QDateTime now;
            // Negative values put the date after `now`.
            qint64 secondsAgo;
            const char *english;
            const char *chinese;
        };
        // Units are rounded down: 2 h 10 m gives "2h". From 15:30, going back 15 h 30 m reaches
        // 00:00 today and still counts hours, while 39 h reaches 00:30 on the 17th and gives
        // "Yesterday". Seven days back the text becomes a date, 03-11, and 400 days back gives
        // 02-11 without its year. Future dates read as "now".
        const Row rows[] = {
            {"30 s", afternoon, 30, "now", "刚刚"},
            {"59 s", afternoon, 59, "now", "刚刚"},
            {"60 s", afternoon, 60, "1m", "1分钟前"},
            {"3599 s", afternoon, 3599, "59m", "59分钟前"},
            {"3600 s", afternoon, 3600, "1h", "1小时前"},
            {"2 h 10 m", afternoon, 2 * 3600 + 600, "2h", "2小时前"},
            {"start of today", afternoon, 15 * 3600 + 1800, "15h", "15小时前"},
            {"40 s across midnight", justAfterMidnight, 40, "Yesterday", "昨天"},
            {"early yesterday", afternoon, 39 * 3600, "Yesterday", "昨天"},
            {"3 days", afternoon, 3 * 86400, "3d", "3 天前"},
            {"6 days", afternoon, 6 * 86400, "6d", "6 天前"},
            {"7 days", afternoon, 7 * 86400, "03-11", "03-11"},
            {"last year", afternoon, 400 * 86400, "02-11", "02-11"},
            {"a minute ahead", afternoon, -60, "now", "刚刚"},
            {"tomorrow", afternoon, -86400, "now", "刚刚"},
        };
        // Fifteen ages in two languages make thirty test rows, with the language in the name to
        // keep them distinct.
        for (const Row &row : rows) {
            QTest::addRow("en %s", row.name) << "en" << row.now << row.secondsAgo << QString::fromUtf8(row.english);
            QTest::addRow("zh-Hans %s", row.name)
                << "zh-Hans" << row.now << row.secondsAgo << QString::fromUtf8(row.chinese);
        }
    }

    void shortRelative()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, now);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        LanguageManager::shared()->setSelectedLanguage(language);
        // The date is handed over in UTC, so the function has to convert it itself: midnight in
        // Shanghai is 16:00 UTC on the day before.
        const QDateTime date = now.addSecs(-secondsAgo).toUTC();
        QCOMPARE(ChatSessionRowDate::shortRelative(date, now, QTimeZone("Asia/Shanghai")), expected);
    }

    // The same instant is "yesterday" in one zone and hours ago in another.
    void daysFollowTheGivenZone()
    {
        LanguageManager::shared()->setSelectedLanguage(QStringLiteral("en"));
        const QDateTime now(QDate(2026, 3, 18), QTime(1, 0, 0), Qt::UTC);
        // In UTC this is 23:00 on the 17th against 01:00 on the 18th. In Shanghai, eight hours
        // ahead, it is 07:00 against 09:00 on the same day.
        const QDateTime date = now.addSecs(-2 * 3600);
        QCOMPARE(ChatSessionRowDate::shortRelative(date, now, QTimeZone::utc()), QStringLiteral("Yesterday"));
        QCOMPARE(ChatSessionRowDate::shortRelative(date, now, QTimeZone("Asia/Shanghai")), QStringLiteral("2h"));
    }
};

QTEST_GUILESS_MAIN(ChatSessionRowDateTest)
#include "tst_ChatSessionRowDate.moc"
