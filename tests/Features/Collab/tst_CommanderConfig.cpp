/*
 * Checks how CommanderConfig is loaded from and saved to its JSON file in a test home, and how its
 * timeout is shown as text. Loading is all or nothing: one missing or mistyped key discards the
 * other values too and gives the defaults. Saving writes just the four known keys, and a failed
 * save leaves nothing behind. The tests with many cases take their input and expected values from
 * the _data function of the same name.
 */
#include "TestHome.h"

#include "Features/Collab/Commander/CommanderConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Relative to the test home. An empty content column below means that this file is not created.
const char *configFile = ".orvane/commander-config.json";

} // namespace

// The commander settings file: all four keys or the defaults, written whole.
class tst_CommanderConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loading_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<int>("agentTimeout");
        QTest::addColumn<int>("maxConcurrency");
        QTest::addColumn<int>("progressHistoryLimit");
        QTest::addColumn<int>("taskContextDisplayLimit");
        // The four numbers are the defaults, and they return in each row whose content is refused.
        QTest::newRow("no file") << QByteArray() << 1200 << 0 << 3000 << 500;
        // Zero and negative numbers are taken as they are, and the unknown key x does no harm.
        QTest::newRow("all four, one extra")
            << QByteArray(R"({"agentTimeout":1800,"maxConcurrency":-1,"progressHistoryLimit":0,"taskContextDisplayLimit":80,"x":1})")
            << 1800 << -1 << 0 << 80;
        // The three valid values are dropped as well, so 1800 does not survive: settings are never
        // a mix of file and defaults.
        QTest::newRow("one key missing")
            << QByteArray(R"({"agentTimeout":1800,"maxConcurrency":2,"progressHistoryLimit":10})") << 1200 << 0 << 3000 << 500;
        QTest::newRow("timeout as text")
            << QByteArray(R"({"agentTimeout":"1800","maxConcurrency":2,"progressHistoryLimit":10,"taskContextDisplayLimit":5})")
            << 1200 << 0 << 3000 << 500;
        // The fraction is neither rounded nor cut off; it makes the whole file invalid.
        QTest::newRow("timeout with a fraction")
            << QByteArray(R"({"agentTimeout":1800.5,"maxConcurrency":2,"progressHistoryLimit":10,"taskContextDisplayLimit":5})")
            << 1200 << 0 << 3000 << 500;
        QTest::newRow("not JSON") << QByteArray("{agentTimeout") << 1200 << 0 << 3000 << 500;
    }

    void loading()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        if (!content.isEmpty())
            home.writeFile(QString::fromLatin1(configFile), content);
        const CommanderConfig config = CommanderConfig::load();
        QTEST(config.agentTimeout, "agentTimeout");
        QTEST(config.maxConcurrency, "maxConcurrency");
        QTEST(config.progressHistoryLimit, "progressHistoryLimit");
        QTEST(config.taskContextDisplayLimit, "taskContextDisplayLimit");
        // Loading must not create the file, even when it falls back to the defaults.
        QCOMPARE(QFileInfo::exists(home.filePath(QString::fromLatin1(configFile))), !content.isEmpty());
    }

    void savingReplacesTheFileWholeAndDropsUnknownKeys()
    {
        TestHome home;
        home.writeFile(QString::fromLatin1(configFile),
                       R"({"agentTimeout":60,"maxConcurrency":1,"progressHistoryLimit":2,"taskContextDisplayLimit":3,"x":1})");
        // The file has all four keys, so this load succeeds and the save below changes the timeout
        // from 60 to 5400 while keeping 1, 2 and 3.
        CommanderConfig config = CommanderConfig::load();
        config.agentTimeout = 5400;
        config.save();

        const QByteArray saved = home.readFile(QString::fromLatin1(configFile));
        QVERIFY(!saved.contains('\n')); // compact
        const QJsonObject object = QJsonDocument::fromJson(saved).object();
        // QJsonObject returns its keys sorted, so the list is in alphabetical order. The key x is
        // gone because it was never part of the loaded settings.
        QCOMPARE(object.keys(), (QStringList{u"agentTimeout"_s, u"maxConcurrency"_s, u"progressHistoryLimit"_s,
                                             u"taskContextDisplayLimit"_s}));
        QCOMPARE(CommanderConfig::load(), config);
    }

    void anUnwritableFolderLeavesNoFile()
    {
        TestHome home;
        // With a plain file in the folder's place the folder cannot be made, so save() fails on
        // any account, whatever its permissions.
        home.writeFile(u".orvane"_s, "a file where the folder should be");
        CommanderConfig config;
        config.maxConcurrency = 3;
        config.save();
        QVERIFY(!QFileInfo::exists(home.filePath(QString::fromLatin1(configFile))));
        // The value 3 was not stored, so loading gives the defaults again.
        QCOMPARE(CommanderConfig::load(), CommanderConfig());
    }

    // Below an hour the text has minutes and, unless they are zero, seconds. From an hour on it is
    // hours, with one decimal unless they come out even: 3660 / 3600 is 1.017 and gives 1.0h,
    // while 3600 gives 1h.
    void timeoutDisplay_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59 << u"0m 59s"_s;
        QTest::newRow("90 s") << 90 << u"1m 30s"_s;
        QTest::newRow("1200 s") << 1200 << u"20m"_s;
        QTest::newRow("2700 s") << 2700 << u"45m"_s;
        QTest::newRow("3600 s") << 3600 << u"1h"_s;
        QTest::newRow("3660 s") << 3660 << u"1.0h"_s;
        QTest::newRow("5400 s") << 5400 << u"1.5h"_s;
        QTest::newRow("7200 s") << 7200 << u"2h"_s;
    }

    void timeoutDisplay()
    {
        QFETCH(int, seconds);
        CommanderConfig config;
        config.agentTimeout = seconds;
        QTEST(config.timeoutDisplay(), "text");
    }
};

QTEST_GUILESS_MAIN(tst_CommanderConfig)
#include "tst_CommanderConfig.moc"
