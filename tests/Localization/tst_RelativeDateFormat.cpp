/*
 * Checks that relative times, month names, counted texts and short dates follow the language
 * chosen in the shared LanguageManager. Each test selects its language first and then calls a
 * formatter that takes no language argument, so the selection is the one path by which it reaches
 * the result. No resource root is set here, so counted texts come from the tables the cache uses
 * by default.
 */
#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"
#include "Localization/LocalizedDateFormat.h"
#include "Localization/RelativeDateFormat.h"

#include "TestHome.h"

#include <QSettings>
#include <QTimeZone>
#include <QTest>

class tst_RelativeDateFormat : public QObject
{
    Q_OBJECT

private:
    // Holds the settings directory, so it must be created before a test first selects a language.
    std::unique_ptr<TestHome> m_home;

private Q_SLOTS:
    void initTestCase()
    {
        m_home = std::make_unique<TestHome>();
        // Language choices made here stay out of the settings other tests read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home->filePath("settings"));
    }

    void cleanupTestCase()
    {
        LanguageManager::shared()->setSelectedLanguage(QStringLiteral("system"));
    }

    // The age is shown in the largest unit that fits, rounded down. In English, "day" is written
    // out and takes a plural, while the abbreviated units stay the same for any number.
    void abbreviated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("en seconds") << "en" << qint64(30) << "30 sec. ago";
        // A negative age is a time after now, 90 seconds ahead here; it is held at zero instead of
        // showing a negative number.
        QTest::newRow("en future reads as now") << "en" << qint64(-90) << "0 sec. ago";
        QTest::newRow("en one minute") << "en" << qint64(60) << "1 min. ago";
        // 2 * 3600 + 3599 is 10799 seconds, one short of three hours, and still reads as 2.
        QTest::newRow("en hours, rounded down") << "en" << qint64(2 * 3600 + 3599) << "2 hr. ago";
        QTest::newRow("en one day") << "en" << qint64(86'400) << "1 day ago";
        QTest::newRow("en days") << "en" << qint64(3 * 86'400) << "3 days ago";
        // 15 days are two full weeks and one day over, and the extra day is dropped.
        QTest::newRow("en weeks") << "en" << qint64(15 * 86'400) << "2 wk. ago";
        QTest::newRow("en months") << "en" << qint64(65 * 86'400) << "2 mo. ago";
        QTest::newRow("en years") << "en" << qint64(800 * 86'400) << "2 yr. ago";
        QTest::newRow("zh-Hans minutes") << "zh-Hans" << qint64(5 * 60) << "5分钟前";
        QTest::newRow("zh-Hans one day") << "zh-Hans" << qint64(86'400) << "1天前";
        QTest::newRow("zh-Hans weeks") << "zh-Hans" << qint64(14 * 86'400) << "2周前";
    }

    void abbreviated()
    {
        QFETCH(QString, language);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        LanguageManager::shared()->setSelectedLanguage(language);
        // A fixed UTC time passed in as now keeps the result independent of the clock and of
        // daylight saving changes.
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(RelativeDateFormat::abbreviated(now.addSecs(-secondsAgo), now), text);
    }

    // Dates and numbers follow the chosen language, whatever the machine's locale.
    void localeFollowsTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("month");
        QTest::newRow("en") << "en" << "March";
        QTest::newRow("zh-Hans") << "zh-Hans" << "三月";
    }

    void localeFollowsTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, month);
        LanguageManager::shared()->setSelectedLanguage(language);
        // monthName counts from 1, so 3 is March.
        QCOMPARE(I18n::currentLocale().monthName(3), month);
    }

    // A key may be dotted or be the English text itself. Even "%lld files" needs a singular entry,
    // or a count of 1 would read "1 files"; Chinese uses one form for both.
    void countedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("en one message") << "en" << "dashboard.session.row.messageCount" << qint64(1) << "1 message";
        QTest::newRow("en no messages") << "en" << "dashboard.session.row.messageCount" << qint64(0) << "0 messages";
        QTest::newRow("en messages") << "en" << "dashboard.session.row.messageCount" << qint64(2) << "2 messages";
        QTest::newRow("en one file") << "en" << "%lld files" << qint64(1) << "1 file";
        QTest::newRow("zh-Hans one message") << "zh-Hans" << "dashboard.session.row.messageCount" << qint64(1) << "1 条消息";
        QTest::newRow("zh-Hans one file") << "zh-Hans" << "%lld files" << qint64(1) << "1 个文件";
    }

    void countedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        LanguageManager::shared()->setSelectedLanguage(language);
        QCOMPARE(I18n::formatCount(key, std::nullopt, count), text);
    }

    // Year, month and day in the order and words of the chosen language.
    void abbreviatedDates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en" << QDate(2026, 12, 31) << "Dec 31, 2026";
        // Days below ten have no leading zero, and in Chinese neither do the months, as the last
        // row shows.
        QTest::newRow("en single-digit day") << "en" << QDate(2026, 3, 9) << "Mar 9, 2026";
        QTest::newRow("zh-Hans") << "zh-Hans" << QDate(2026, 12, 31) << "2026年12月31日";
        QTest::newRow("zh-Hans single digits") << "zh-Hans" << QDate(2026, 3, 9) << "2026年3月9日";
    }

    void abbreviatedDates()
    {
        QFETCH(QString, language);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        LanguageManager::shared()->setSelectedLanguage(language);
        QCOMPARE(LocalizedDateFormat::abbreviated(date), expected);
    }
};

// Gives this test a program of its own, so the language chosen here is not shared in memory with
// the other tests.
QTEST_GUILESS_MAIN(tst_RelativeDateFormat)
#include "tst_RelativeDateFormat.moc"
