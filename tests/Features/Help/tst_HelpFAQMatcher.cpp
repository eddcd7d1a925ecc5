// The offline answers: which entry a question finds, and which texts count
// as Chinese.
#include "Features/Help/Services/HelpFAQMatcher.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Expected entries are positions in the table, so inserting or reordering entries there means
// updating the rows here.
class tst_HelpFAQMatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theTableHoldsTwentyEntriesOf104Keywords()
    {
        const QList<FAQItem> &items = HelpFAQMatcher::faqItems();
        QCOMPARE(items.size(), 20);
        qsizetype keywords = 0;
        for (const FAQItem &item : items) {
            keywords += item.keywords.size();
            // Each entry needs an answer in both languages, because a question may come in either.
            QVERIFY(!item.answerEn.isEmpty() && !item.answerZh.isEmpty());
        }
        QCOMPARE(keywords, 104);
        QVERIFY(items.first().answerEn.contains(u"search for \"error\" to find"_s));
    }

    void match_data()
    {
        QTest::addColumn<QString>("question");
        // The entry's position in the table, or -1 for none.
        QTest::addColumn<int>("entry");
        // "restart" contains "start", so keywords are found inside longer words. Together with
        // "service" that makes entry 0 win.
        QTest::newRow("start inside restart, with service") << u"How do I restart the service?"_s << 0;
        // With one keyword each, the entry that stands earlier in the table wins the tie.
        QTest::newRow("restart alone ties with start") << u"restart"_s << 0;
        QTest::newRow("重启") << u"如何重启"_s << 2;
        // "login" contains "log", which is enough to pick entry 12.
        QTest::newRow("log before login") << u"where is the login page"_s << 12;
        // A lone slash between two letters counts as a keyword hit.
        QTest::newRow("a slash") << u"what does a/b mean"_s << 16;
        QTest::newRow("enable/disable plugins") << u"How to enable/disable plugins"_s << 11;
        QTest::newRow("关 inside 关闭") << u"怎么关闭服务"_s << 1;
        // Matching ignores case.
        QTest::newRow("capitals") << u"Connect TELEGRAM"_s << 10;
        QTest::newRow("two keywords") << u"Where does my API key go?"_s << 4;
        QTest::newRow("no keyword") << u"hello there"_s << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void match()
    {
        QFETCH(QString, question);
        QFETCH(int, entry);
        const std::optional<FAQItem> found = HelpFAQMatcher::match(question);
        // This check comes first so that at(entry) below is never reached with -1.
        QCOMPARE(found.has_value(), entry >= 0);
        if (found)
            QCOMPARE(found->question, HelpFAQMatcher::faqItems().at(entry).question);
    }

    void isChinese_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese with Latin words") << u"怎么设置 API Key"_s << true;
        // U+3400 is the first code point of CJK Extension A, outside the main ideograph block that
        // starts at U+4E00.
        QTest::newRow("extension A") << u"\u3400"_s << true;
        // Kana, Hangul and full-width punctuation are East Asian text without a single Han
        // ideograph, so they do not count.
        QTest::newRow("kana only") << u"こんにちは"_s << false;
        QTest::newRow("Hangul") << u"한국어"_s << false;
        QTest::newRow("full-width punctuation") << u"，。？"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void isChinese()
    {
        QFETCH(QString, text);
        QFETCH(bool, chinese);
        QCOMPARE(HelpFAQMatcher::isChinese(text), chinese);
    }
};

QTEST_GUILESS_MAIN(tst_HelpFAQMatcher)
#include "tst_HelpFAQMatcher.moc"
