/*
 * Checks the parts that decide on and verify an app update without any network: version
 * comparison, reading the feed XML, choosing the feed address by region, and checking a downloaded
 * archive. Feeds are built in memory by feedWith, and signatures come from an Ed25519 pair made
 * during the run. The verifier's _data function signs the archive and stores that pair in m_key,
 * and the test function then verifies against its public half. A version comparison gives a bool,
 * true when the first version is newer, so equal and older look the same.
 */
#include "Core/Update/LocaleAwareFeedDelegate.h"
#include "Core/Update/UpdateArchiveVerifier.h"
#include "Core/Update/UpdateFeedItem.h"
#include "Core/Update/UpdateFeedParser.h"
#include "Core/Update/VersionComparison.h"
#include "TestHome.h"

#include <QTest>

#include <memory>
#include <openssl/evp.h>

namespace {

// Binds the qvx prefix and inserts the items as raw XML, so a caller must escape text itself and
// can also pass markup the parser should ignore.
QByteArray feedWith(const QByteArray &items)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<rss version=\"2.0\" xmlns:qvx=\"urn:zorvath:update-feed\"><channel><title>Zorvath updates</title>")
           + items + QByteArrayLiteral("</channel></rss>");
}

// Holds the raw public key and a shared handle to the private one. Sharing allows the pair to be
// copied into m_key, and the last copy to go frees the OpenSSL key.
struct KeyPair
{
    QByteArray publicKey;
    std::shared_ptr<EVP_PKEY> privateKey;

    static KeyPair generate()
    {
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        // A raw Ed25519 public key has 32 bytes. OpenSSL reads size as the room available and
        // writes back the length used.
        QByteArray raw(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
        return {raw, std::shared_ptr<EVP_PKEY>(key, &EVP_PKEY_free)};
    }

    // Signs the message in one call and returns Base64 text, the form in which the verifier takes
    // a signature.
    QByteArray signBase64(const QByteArray &message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // An Ed25519 signature has 64 bytes, so the buffer fits exactly.
        QByteArray signature(64, '\0');
        size_t size = 64;
        // The digest argument must be null, because Ed25519 does its own hashing and OpenSSL
        // refuses a separate digest for it.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, privateKey.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        return signature.toBase64();
    }
};

} // namespace

class tst_AppUpdateFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compareVersionsTable_data();
    void compareVersionsTable();
    void parserReadsFirstNonEmptyVersion_data();
    void parserReadsFirstNonEmptyVersion();
    void newestItemCarriesTheDownload();
    void feedChosenByRegion_data();
    void feedChosenByRegion();
    void verifierChecksLengthAndSignature_data();
    void verifierChecksLengthAndSignature();

private:
    // Set by the verifier's _data function. The signatures in its rows match this pair alone, so
    // the test must not make a new one for ordinary rows.
    KeyPair m_key;
};

void tst_AppUpdateFeed::compareVersionsTable_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    QTest::newRow("1.2.10 > 1.2.9") << "1.2.10" << "1.2.9" << true;
    QTest::newRow("1.2.9 < 1.2.10") << "1.2.9" << "1.2.10" << false;
    QTest::newRow("1.3 = 1.3.0") << "1.3" << "1.3.0" << false;
    QTest::newRow("1.3.0 = 1.3") << "1.3.0" << "1.3" << false;
    QTest::newRow("2.0 > 1.9.9") << "2.0" << "1.9.9" << true;
    // "3-beta" is not a number and is dropped whole. That leaves 1.2, which is below 1.2.2;
    // reading the piece as 3 would make it newer.
    QTest::newRow("beta piece dropped: 1.2.3-beta is 1.2") << "1.2.3-beta" << "1.2.2" << false;
    // Dropping "0-beta" leaves 1.3, and its 3 against 2 already decides.
    QTest::newRow("1.3.0-beta > 1.2.9") << "1.3.0-beta" << "1.2.9" << true;
    // "?" has no numeric piece and so compares like zero: 0.0.1 is above it, while 0.0 in the next
    // row is equal and thus not newer.
    QTest::newRow("current ? : any positive is newer") << "0.0.1" << "?" << true;
    QTest::newRow("current ? : all zero is not") << "0.0" << "?" << false;
    // The empty piece is skipped, which makes this 1.3. Counted as 0 it would be 1.0.3, below 1.2.
    QTest::newRow("empty pieces skipped") << "1..3" << "1.2" << true;
    QTest::newRow("equal") << "1.0.0" << "1.0.0" << false;
}

void tst_AppUpdateFeed::compareVersionsTable()
{
    QFETCH(QString, version);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(compareVersions(version, current), newer);
}

void tst_AppUpdateFeed::parserReadsFirstNonEmptyVersion_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("version");
    // The order in the feed decides, not the highest number, so the feed has to list its newest
    // release first.
    QTest::newRow("first item wins over a later older one")
        << feedWith("<item><qvx:shortVersionString>1.1.0</qvx:shortVersionString></item>"
                    "<item><qvx:shortVersionString>1.2.0</qvx:shortVersionString></item>")
        << "1.1.0";
    QTest::newRow("trimmed") << feedWith("<item><qvx:shortVersionString>\n  1.4.2 \t\n</qvx:shortVersionString></item>")
                             << "1.4.2";
    // An element with nothing but blanks doesn't end the search; the next item is still looked at.
    QTest::newRow("empty first element skipped")
        << feedWith("<item><qvx:shortVersionString>  </qvx:shortVersionString></item>"
                    "<item><qvx:shortVersionString>0.9.0</qvx:shortVersionString></item>")
        << "0.9.0";
    QTest::newRow("attribute only is not seen") << feedWith("<item><enclosure qvx:shortVersionString=\"2.0.0\"/></item>")
                                                << QString();
    QTest::newRow("other prefix is not the element")
        << feedWith("<item><sparkle:shortVersionString>3.0.0</sparkle:shortVersionString></item>") << QString();
    // The version was already read when the XML breaks, so it stands. UpdateFeedItem::newestIn is
    // stricter and gives nothing for a feed that is cut off.
    QTest::newRow("broken XML after the version keeps it")
        << QByteArray("<rss xmlns:qvx=\"urn:zorvath:update-feed\"><channel><item><qvx:shortVersionString>1.5.0"
                      "</qvx:shortVersionString></item><item><unclosed></channel>")
        << "1.5.0";
    QTest::newRow("not XML") << QByteArray("{\"error\":\"injected_failure\"}") << QString();
}

void tst_AppUpdateFeed::parserReadsFirstNonEmptyVersion()
{
    QFETCH(QByteArray, feed);
    QFETCH(QString, version);
    // A feed without a version gives nullopt, which value_or turns into the empty string the rows
    // expect.
    QCOMPARE(UpdateFeedParser::parse(feed).value_or(QString()), version);
}

void tst_AppUpdateFeed::newestItemCarriesTheDownload()
{
    const QByteArray feed = feedWith(
        "<item><title>Zorvath 1.1.0</title><description>Faster &amp; smaller.</description>"
        "<qvx:shortVersionString>1.1.0</qvx:shortVersionString>"
        "<enclosure url=\"https://updates.example.test/zorvath-1.1.0.tar.gz\" length=\"1234\" "
        "type=\"application/octet-stream\" qvx:edSignature=\"c2lnbmF0dXJl\"/></item>"
        "<item><qvx:shortVersionString>1.0.0</qvx:shortVersionString>"
        "<enclosure url=\"https://updates.example.test/old.tar.gz\" length=\"9\"/></item>");
    // The feed has two items, and all fields must come from the first, with nothing taken from the
    // older one.
    const std::optional<UpdateFeedItem> item = UpdateFeedItem::newestIn(feed);
    QVERIFY(item);
    QCOMPARE(item->version, QStringLiteral("1.1.0"));
    QCOMPARE(item->title, QStringLiteral("Zorvath 1.1.0"));
    // The XML entity is decoded, so &amp; in the feed arrives as a plain ampersand.
    QCOMPARE(item->notes, QStringLiteral("Faster & smaller."));
    QCOMPARE(item->enclosureUrl, QUrl(QStringLiteral("https://updates.example.test/zorvath-1.1.0.tar.gz")));
    QCOMPARE(item->length, std::optional<qint64>(1234));
    // The signature stays the Base64 text of the feed; it is not decoded at this stage.
    QCOMPARE(item->edSignature, QByteArray("c2lnbmF0dXJl"));

    // A negative length counts as no length and a missing signature as an empty one. Neither makes
    // the item itself invalid, so later steps must handle both cases.
    const auto withoutLength = UpdateFeedItem::newestIn(
        feedWith("<item><qvx:shortVersionString>1.1.0</qvx:shortVersionString><enclosure url=\"https://x.test/a\" length=\"-5\"/></item>"));
    QVERIFY(withoutLength && !withoutLength->length && withoutLength->edSignature.isEmpty());
    QVERIFY(!UpdateFeedItem::newestIn(feedWith("<item><title>no version</title></item>")));
    // The version is complete here but the enclosure is cut off, and no item is returned, so a
    // truncated feed can't offer half a download.
    QVERIFY(!UpdateFeedItem::newestIn("<rss><channel><item><qvx:shortVersionString>1.1.0</qvx:shortVersionString><enclosure"));
}

void tst_AppUpdateFeed::feedChosenByRegion_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("feed");
    // CN selects its own feed in upper or lower case; the other rows, TW and no region among them,
    // get the common one.
    QTest::newRow("CN") << "CN" << "https://hosted.example.test/updates/appcast-cn.xml";
    QTest::newRow("cn in lower case") << "cn" << "https://hosted.example.test/updates/appcast-cn.xml";
    QTest::newRow("no region") << "" << "https://hosted.example.test/updates/appcast.xml";
    QTest::newRow("US") << "US" << "https://hosted.example.test/updates/appcast.xml";
    QTest::newRow("TW") << "TW" << "https://hosted.example.test/updates/appcast.xml";
}

void tst_AppUpdateFeed::feedChosenByRegion()
{
    QFETCH(QString, region);
    QFETCH(QString, feed);
    TestHome home;
    // The trailing slash must not lead to a double slash in the feed address.
    qputenv("ZORVATH_HOSTED_SERVICE_URL", "https://hosted.example.test/");
    QCOMPARE(LocaleAwareFeedDelegate::feedURLForRegion(region), feed);
    // For this host, plain http gives an empty address instead of a feed, in every region of the
    // table.
    qputenv("ZORVATH_HOSTED_SERVICE_URL", "http://hosted.example.test");
    QCOMPARE(LocaleAwareFeedDelegate::feedURLForRegion(region), QString());
    // The variable belongs to the whole process, so it is removed before another row or test runs.
    qunsetenv("ZORVATH_HOSTED_SERVICE_URL");
}

void tst_AppUpdateFeed::verifierChecksLengthAndSignature_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("withOtherKey");
    // Holds -1 for an archive that passes, otherwise the expected AppUpdateError kind as a number.
    QTest::addColumn<int>("error");
    const QByteArray archive = "archive of 1.1.0\n";
    const KeyPair key = KeyPair::generate();
    const QByteArray signature = key.signBase64(archive);
    QByteArray flipped = archive;
    // Flips the lowest bit of the fourth byte, turning "h" into "i". The length stays the same, so
    // just the signature check can notice it.
    flipped[3] = char(flipped[3] ^ 0x01);
    QTest::newRow("signed archive") << archive << qint64(archive.size()) << signature << false << -1;
    QTest::newRow("flipped byte") << flipped << qint64(archive.size()) << signature << false << int(AppUpdateError::Kind::BadSignature);
    // The archive has 17 bytes and the feed claims 18. The signature fits, which shows that the
    // length is enforced on its own.
    QTest::newRow("wrong length") << archive << qint64(archive.size() + 1) << signature << false << int(AppUpdateError::Kind::WrongLength);
    QTest::newRow("no signature") << archive << qint64(archive.size()) << QByteArray() << false << int(AppUpdateError::Kind::MissingSignature);
    // Text that can't be decoded counts as a bad signature; the missing kind is kept for an empty
    // one, as in the row above.
    QTest::newRow("not base64") << archive << qint64(archive.size()) << QByteArray("!!!") << false << int(AppUpdateError::Kind::BadSignature);
    QTest::newRow("another key") << archive << qint64(archive.size()) << signature << true << int(AppUpdateError::Kind::BadSignature);
    // Qt Test calls this function once before the rows run, on the same object, so the pair is
    // still there when they are verified.
    m_key = key;
}

void tst_AppUpdateFeed::verifierChecksLengthAndSignature()
{
    QFETCH(QByteArray, stored);
    QFETCH(qint64, length);
    QFETCH(QByteArray, signature);
    QFETCH(bool, withOtherKey);
    QFETCH(int, error);
    TestHome home;
    const QString path = home.writeFile(QStringLiteral("archive.tar.gz"), stored);
    // The other-key row gets the public half of a fresh pair, so a correct signature over the
    // correct bytes must still fail.
    const QByteArray publicKey = withOtherKey ? KeyPair::generate().publicKey : m_key.publicKey;
    const auto result = UpdateArchiveVerifier::verify(path, length, signature, publicKey);
    QCOMPARE(result ? -1 : int(result.error().kind), error);
    // The key pair the build made is built in.
    QCOMPARE(UpdateArchiveVerifier::builtInPublicKey().size(), 32);
}

QTEST_GUILESS_MAIN(tst_AppUpdateFeed)
#include "tst_AppUpdateFeed.moc"
