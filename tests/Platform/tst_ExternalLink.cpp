#include "Platform/ExternalLink.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Links from a skill's or a plugin's content that the desktop may open.
class tst_ExternalLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensExternally_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://example.com/a?b=c#d"_s << true;
        QTest::newRow("http, upper-case scheme") << u"HTTP://example.com"_s << true;
        QTest::newRow("mailto") << u"mailto:someone@example.com"_s << true;
        QTest::newRow("surrounding blanks") << u"  https://example.com "_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("http without a host") << u"http:///etc/passwd"_s << false;
        QTest::newRow("relative path") << u"assets/readme.md"_s << false;
        QTest::newRow("absolute path") << u"/etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("data") << u"data:text/html,<script>x</script>"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com/x"_s << false;
        QTest::newRow("app scheme") << u"vscode://file/etc/passwd"_s << false;
        QTest::newRow("mailto without an address") << u"mailto:"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void opensExternally()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(ExternalLink::opensExternally(link), opens);
    }
};

QTEST_GUILESS_MAIN(tst_ExternalLink)
#include "tst_ExternalLink.moc"
