/*
 * Pins down which links may be handed to the desktop and in what form. One table covers the
 * yes-or-no answer of opensExternally, a second the exact URL that externalUrl gives for mail
 * links, and a last test shows that web links are not rewritten. The tests work on strings and
 * URLs alone, so nothing is launched.
 */
#include "Platform/ExternalLink.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Links from content we did not write that the desktop may open.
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
        // The scheme alone is not enough: with three slashes the host is empty and the rest is a
        // local-looking path, so the link is refused.
        QTest::newRow("http without a host") << u"http:///etc/passwd"_s << false;
        QTest::newRow("relative path") << u"assets/readme.md"_s << false;
        QTest::newRow("absolute path") << u"/etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("data") << u"data:text/html,<script>x</script>"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com/x"_s << false;
        // Schemes belonging to installed programs are refused like file and ftp; the accepted rows
        // use only http, https and mailto.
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

    // A mail link leaves with its one address and at most a subject and a
    // body, rebuilt; anything else it asks of the mail program stays behind.
    void mailLinksAreRebuilt_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: refused
        QTest::newRow("plain address") << u"mailto:a@b.c"_s << u"mailto:a@b.c"_s;
        QTest::newRow("attachment dropped") << u"mailto:a@b.c?attach=/etc/passwd"_s << u"mailto:a@b.c"_s;
        QTest::newRow("attachment in any case") << u"mailto:a@b.c?ATTACHMENT=%2Fetc%2Fpasswd&subject=Hi"_s
                                                << u"mailto:a@b.c?subject=Hi"_s;
        // The output order is fixed, subject before body, whatever order the link used. Escapes
        // such as %3A and %20 survive the rebuild.
        QTest::newRow("subject and body kept, in that order")
            << u"mailto:a@b.c?body=Hello%20there&subject=Re%3A%20x"_s << u"mailto:a@b.c?subject=Re%3A%20x&body=Hello%20there"_s;
        QTest::newRow("cc and bcc dropped") << u"mailto:a@b.c?cc=x@y.z&bcc=p@q.r&Subject=s"_s
                                            << u"mailto:a@b.c?subject=s"_s;
        QTest::newRow("the first subject only") << u"mailto:a@b.c?subject=one&subject=two"_s
                                                << u"mailto:a@b.c?subject=one"_s;
        // Decoded, the body reads "x&attach=/etc/passwd". It has to be encoded again when the link
        // is rebuilt, because a bare & would end the body and start an attach field.
        QTest::newRow("a body cannot smuggle a field") << u"mailto:a@b.c?body=x%26attach%3D%2Fetc%2Fpasswd"_s
                                                       << u"mailto:a@b.c?body=x%26attach%3D%2Fetc%2Fpasswd"_s;
        QTest::newRow("fragment dropped") << u"mailto:a@b.c#frag"_s << u"mailto:a@b.c"_s;
        QTest::newRow("upper-case scheme") << u"MAILTO:a@b.c"_s << u"mailto:a@b.c"_s;
        QTest::newRow("two addresses") << u"mailto:a@b.c,x@y.z"_s << QString();
        // The address is judged after decoding: %2C is a comma, and in the rows below %0A is a
        // line break, %3F a question mark and %20 a blank. Testing the raw text would let these
        // through as one address.
        QTest::newRow("encoded second address") << u"mailto:a@b.c%2Cx@y.z"_s << QString();
        QTest::newRow("address only in a field") << u"mailto:?to=a@b.c"_s << QString();
        QTest::newRow("no at sign") << u"mailto:someone"_s << QString();
        QTest::newRow("encoded line break") << u"mailto:a@b.c%0Abcc:x@y.z"_s << QString();
        QTest::newRow("encoded query in the address") << u"mailto:a@b.c%3Fattach=/etc/passwd"_s << QString();
        QTest::newRow("blank in the address") << u"mailto:a%20b@c.d"_s << QString();
    }

    void mailLinksAreRebuilt()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        const std::optional<QUrl> url = ExternalLink::externalUrl(link);
        // A refused link becomes an empty string to match the table. FullyEncoded keeps the
        // escapes visible, so an encoded & cannot be mistaken for a separator in the comparison.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), opened);
        // The overload taking a QUrl has to accept and refuse the same links as the one taking
        // text.
        QCOMPARE(ExternalLink::externalUrl(QUrl(link)).has_value(), !opened.isEmpty());
    }

    // The attach field stays here: dropping fields applies to mail links, while a web address
    // keeps its query and fragment.
    void webLinksLeaveAsGiven()
    {
        const QString link = u"https://example.com/a?b=c&attach=x#d"_s;
        QCOMPARE(ExternalLink::externalUrl(link), std::optional(QUrl(link, QUrl::StrictMode)));
    }
};

QTEST_GUILESS_MAIN(tst_ExternalLink)
#include "tst_ExternalLink.moc"
