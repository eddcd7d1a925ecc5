/*
 * Checks duration and percentage texts against a table of expected strings in English and
 * Simplified Chinese. A row stores the formatting call itself, not its result, because the text
 * depends on the language selected when the call runs. The test function therefore selects the
 * row's language first and makes the call afterwards. The selection lives in a shared
 * LanguageManager, so settings are redirected before the first row and the language is reset after
 * the last.
 */
#include "Localization/DurationFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/PercentFormat.h"

#include "TestHome.h"

#include <QSettings>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

// Lets a QVariant carry the stored call through the data table. The macro has to stand at global
// scope, ahead of the first use of the type in a QVariant.
Q_DECLARE_METATYPE(std::function<QString()>)

// The shared duration and percentage texts, in English and Chinese.
class tst_DurationFormat : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that the home folder lasts for the whole run, since the settings path
    // points into it.
    std::unique_ptr<TestHome> m_home;

    // The values are streamed in the order of the columns: language, format, text. The call is
    // only wrapped here, not made.
    static void addRow(const char *name, const char *language, std::function<QString()> format, const QString &text)
    {
        QTest::newRow(name) << QString::fromLatin1(language) << QVariant::fromValue(format) << text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_home = std::make_unique<TestHome>();
        // setPath affects only QSettings objects created afterwards, so it comes before any row
        // touches the language manager.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home->filePath("settings"));
    }

    void cleanupTestCase() { LanguageManager::shared()->setSelectedLanguage(QStringLiteral("system")); }

    void formats_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<QString>("text");
        using D = DurationFormat;
        addRow("en uptime below a minute", "en", [] { return D::hoursMinutes(59); }, "<1m");
        // 3599 seconds are 59 minutes and 59 seconds; the seconds are dropped, not rounded up to
        // an hour.
        addRow("en uptime minutes", "en", [] { return D::hoursMinutes(3599); }, "59m");
        addRow("en uptime whole hour", "en", [] { return D::hoursMinutes(3600); }, "1h 0m");
        addRow("en uptime past a day keeps hours", "en", [] { return D::hoursMinutes(27 * 3600 + 5 * 60 + 59); },
               "27h 5m");
        addRow("en uptime negative", "en", [] { return D::hoursMinutes(-5); }, "<1m");
        addRow("zh uptime below a minute", "zh-Hans", [] { return D::hoursMinutes(10); }, "不到1分钟");
        addRow("zh uptime hours and minutes", "zh-Hans", [] { return D::hoursMinutes(27 * 3600 + 5 * 60); },
               "27小时5分钟");
        // One second short of a day still gives 23h, and 86'400 gives 1d: the largest unit is cut,
        // not rounded.
        addRow("en compact hours", "en", [] { return D::largestUnit(86'399); }, "23h");
        addRow("en compact days", "en", [] { return D::largestUnit(86'400); }, "1d");
        addRow("en compact many days, no grouping", "en", [] { return D::largestUnit(1234 * 86'400); }, "1234d");
        addRow("zh compact days", "zh-Hans", [] { return D::largestUnit(3 * 86'400); }, "3天");
        // Below an hour, zero minutes are written but zero seconds are left out: 59 gives "0m 59s"
        // and 1200 gives "20m". From the hour rows on, one decimal appears only when needed: 4000
        // / 3600 is about 1.11, hence "1.1h", while 7200 gives "2h".
        addRow("en time-out below a minute", "en", [] { return D::minutesSeconds(59); }, "0m 59s");
        addRow("en time-out whole minutes", "en", [] { return D::minutesSeconds(1200); }, "20m");
        addRow("en time-out minutes and seconds", "en", [] { return D::minutesSeconds(90); }, "1m 30s");
        addRow("en time-out whole hours", "en", [] { return D::minutesSeconds(7200); }, "2h");
        addRow("en time-out fractional hours", "en", [] { return D::minutesSeconds(4000); }, "1.1h");
        addRow("zh time-out minutes", "zh-Hans", [] { return D::minutesSeconds(1200); }, "20分钟");
        addRow("zh time-out minutes and seconds", "zh-Hans", [] { return D::minutesSeconds(90); }, "1分钟30秒");
        addRow("zh time-out fractional hours", "zh-Hans", [] { return D::minutesSeconds(5400); }, "1.5小时");
        // The second argument is the number of decimals. Here the value is rounded, so 94.6 with
        // none gives "95s", and not-a-number becomes zero with the same decimals.
        addRow("en elapsed seconds", "en", [] { return D::seconds(184.24, 1); }, "184.2s");
        addRow("en elapsed thousands, no grouping", "en", [] { return D::seconds(12345.67, 1); }, "12345.7s");
        addRow("en elapsed not a number", "en",
               [] { return D::seconds(std::numeric_limits<double>::quiet_NaN(), 1); }, "0.0s");
        addRow("zh elapsed seconds", "zh-Hans", [] { return D::seconds(184.24, 1); }, "184.2秒");
        addRow("en whole seconds, rounded", "en", [] { return D::seconds(94.6, 0); }, "95s");
        addRow("zh whole seconds", "zh-Hans", [] { return D::seconds(95, 0); }, "95秒");
        // whole() takes a fraction: 0.505 is 50.5 percent and shows as 50%, and values above 1 are
        // not capped. number() takes a value already in percent.
        addRow("en share", "en", [] { return PercentFormat::whole(0.505); }, "50%");
        addRow("en overspend", "en", [] { return PercentFormat::whole(1.05); }, "105%");
        addRow("en not a number", "en", [] { return PercentFormat::whole(std::nan("")); }, "0%");
        addRow("zh counted percentage", "zh-Hans", [] { return PercentFormat::number(100); }, "100%");
    }

    void formats()
    {
        QFETCH(QString, language);
        QFETCH(QVariant, format);
        QFETCH(QString, text);
        LanguageManager::shared()->setSelectedLanguage(language);
        // The first pair of parentheses takes the function out of the QVariant, the second calls
        // it, now that the language is set.
        QCOMPARE(format.value<std::function<QString()>>()(), text);
    }
};

QTEST_GUILESS_MAIN(tst_DurationFormat)
#include "tst_DurationFormat.moc"
