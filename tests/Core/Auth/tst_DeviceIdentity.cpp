/*
 * Checks the life of a device's Ed25519 identity: it is created on first use, loaded again later,
 * replaced when damaged, and used to sign text. Most tests plant something at the path of the
 * identity file, call loadOrCreate and then compare both the returned identity and what is left on
 * disk. A published key pair serves as the known device, so a returned id equal to its hash means
 * the planted file was accepted, and a different id means a new identity was made. The remaining
 * tests cover signatures, the base64url text form and PEM decoding.
 */
#include "Core/Auth/DeviceIdentity.h"
#include "Platform/HomeDirectory.h"
#include "Ed25519Check.h"
#include "TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>


namespace {

// Follows symbolic links, as stat does, so for a link this is the mode of its target. A failure
// gives -1, which matches no expected mode.
int unixMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// RFC 8032, section 7.1, test 1.
const QByteArray rfcSeed = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const QByteArray rfcPublic = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
// The signature of the empty message under rfcSeed; knownAnswerSignature compares against it.
const QByteArray rfcEmptySignature = QByteArray::fromHex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
// RFC 8032, test 2: a public key that does not belong to rfcSeed.
const QByteArray otherPublic = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");

// These 12 bytes go before the 32 raw key bytes, giving 44 bytes in the PEM body. The private
// prefix below has 16 bytes and gives 48.
const QByteArray spkiPrefix = QByteArray::fromHex("302a300506032b6570032100");
const QByteArray pkcs8Prefix = QByteArray::fromHex("302e020100300506032b657004220420");

// Puts the whole base64 body on one line, which suits the short keys used here. The line end is a
// parameter so that a test can build a PEM that differs in nothing else.
QString pem(const char *label, const QByteArray &der, const QString &lineEnd = QStringLiteral("\n"))
{
    return QStringLiteral("-----BEGIN %1-----").arg(QLatin1String(label)) + lineEnd + QString::fromLatin1(der.toBase64())
           + lineEnd + QStringLiteral("-----END %1-----").arg(QLatin1String(label)) + lineEnd;
}

// A device id is the SHA-256 of the raw 32-byte public key, without its prefix, as 64 lower-case
// hex digits.
QString hexId(const QByteArray &publicKey)
{
    return QString::fromLatin1(QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toHex());
}

// A complete and consistent identity: the id, the public key and the private key belong together.
// Tests change one part of it to see whether that part alone decides between acceptance and
// replacement.
QJsonObject rfcIdentityJson()
{
    return {{QStringLiteral("version"), 1},
            {QStringLiteral("deviceId"), hexId(rfcPublic)},
            {QStringLiteral("publicKeyPem"), pem("PUBLIC KEY", spkiPrefix + rfcPublic)},
            {QStringLiteral("privateKeyPem"), pem("PRIVATE KEY", pkcs8Prefix + rfcSeed)},
            {QStringLiteral("createdAtMs"), 1700000000000LL}};
}

QByteArray fromBase64Url(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

const QString identityFile = QStringLiteral(".orvane/identity/device.json");

} // namespace

class tst_DeviceIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newIdentityIsWrittenOwnerOnly()
    {
        TestHome home;
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();

        QCOMPARE(identity.version, 1);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(identity.deviceId).hasMatch());
        // One line break each after the BEGIN line, the body and the END line.
        QCOMPARE(identity.publicKeyPem.count(QLatin1Char('\n')), 3);
        QCOMPARE(identity.privateKeyPem.count(QLatin1Char('\n')), 3);
        // 44 bytes make 15 base64 groups of 4 characters, so 60. The private key's 48 bytes make
        // 16 groups, so 64.
        QCOMPARE(identity.publicKeyPem.split(QLatin1Char('\n')).at(1).size(), 60);
        QCOMPARE(identity.privateKeyPem.split(QLatin1Char('\n')).at(1).size(), 64);

        const QByteArray bytes = home.readFile(identityFile);
        QVERIFY(bytes.endsWith("}\n"));
        const QStringList keys = QJsonDocument::fromJson(bytes).object().keys();
        // QJsonObject lists its keys in sorted order, so this compares the exact set of keys and
        // not their order in the file.
        QCOMPARE(keys, (QStringList{"createdAtMs", "deviceId", "privateKeyPem", "publicKeyPem", "version"}));
        QCOMPARE(unixMode(home.filePath(identityFile)), 0600);
        QCOMPARE(unixMode(home.filePath(QStringLiteral(".orvane/identity"))), 0700);

        // The next launch finds the same device.
        QCOMPARE(DeviceIdentityStore::loadOrCreate(), identity);
    }

    void acceptedFilesAreReturnedUnchanged_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QJsonObject plain = rfcIdentityJson();
        // Unknown keys are no reason to reject or rewrite a file; the byte comparison in the test
        // would notice if this one were dropped.
        plain.insert(QStringLiteral("note"), QStringLiteral("kept"));
        QTest::newRow("extra key") << plain;
        QJsonObject version = rfcIdentityJson();
        // The version needs to be a whole number but not 1, and even a negative time is accepted.
        version.insert(QStringLiteral("version"), 7);
        version.insert(QStringLiteral("createdAtMs"), -5);
        QTest::newRow("other version and time") << version;
        QJsonObject bare = rfcIdentityJson();
        // A public key body of just the 32 raw bytes is accepted. The private key gets no such
        // leniency, as the damaged rows show.
        bare.insert(QStringLiteral("publicKeyPem"), pem("PUBLIC KEY", rfcPublic));
        QTest::newRow("bare public key") << bare;
        QJsonObject surrounded = rfcIdentityJson();
        surrounded.insert(QStringLiteral("privateKeyPem"), QStringLiteral("junk before\n") + pem("PRIVATE KEY", pkcs8Prefix + rfcSeed) + QStringLiteral("after"));
        QTest::newRow("text around the boundaries") << surrounded;
    }

    void acceptedFilesAreReturnedUnchanged()
    {
        QFETCH(QJsonObject, stored);
        TestHome home;
        const QByteArray original = QJsonDocument(stored).toJson();
        home.writeFile(identityFile, original);

        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        QCOMPARE(identity.deviceId, hexId(rfcPublic));
        QCOMPARE(identity.version, stored.value(QStringLiteral("version")).toInt());
        // Compares bytes, not parsed JSON, so even a rewrite with equal content but other
        // formatting would fail.
        QCOMPARE(home.readFile(identityFile), original);
        QCOMPARE(unixMode(home.filePath(identityFile)), 0600);
        QCOMPARE(unixMode(home.filePath(QStringLiteral(".orvane/identity"))), 0700);
    }

    void damagedFilesAreKeptAsBackupAndReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Changes a single field of the valid identity, so a row can fail for that one reason
        // only.
        const auto with = [](const char *key, const QJsonValue &value) {
            QJsonObject object = rfcIdentityJson();
            object.insert(QLatin1String(key), value);
            return QJsonDocument(object).toJson();
        };
        QTest::newRow("not json") << QByteArray("{ nope");
        QJsonObject missing = rfcIdentityJson();
        missing.remove(QStringLiteral("createdAtMs"));
        QTest::newRow("missing key") << QJsonDocument(missing).toJson();
        QTest::newRow("fractional version") << with("version", 1.5);
        // The hash is the right one, but the id is compared with regard to case.
        QTest::newRow("upper-case device id") << with("deviceId", hexId(rfcPublic).toUpper());
        QTest::newRow("CRLF pem") << with("publicKeyPem", pem("PUBLIC KEY", spkiPrefix + rfcPublic, QStringLiteral("\r\n")));
        QTest::newRow("bare private key") << with("privateKeyPem", pem("PRIVATE KEY", rfcSeed));
        // Both keys are well formed. What fails is the match: the public key is another device's,
        // while the id and the private key are still those of rfcSeed.
        QTest::newRow("keys of two devices") << with("publicKeyPem", pem("PUBLIC KEY", spkiPrefix + otherPublic));
        QTest::newRow("wrong label") << with("publicKeyPem", pem("EC PUBLIC KEY", spkiPrefix + rfcPublic));
    }

    void damagedFilesAreKeptAsBackupAndReplaced()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        home.writeFile(identityFile, content);

        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        // The damaged content still holds usable parts of the known device; a new id shows that
        // nothing was patched together from them.
        QVERIFY(identity.deviceId != hexId(rfcPublic));
        QCOMPARE(home.readFile(identityFile + QStringLiteral(".bak")), content);
        // The second call must find the replacement on disk. Had it been kept in memory alone,
        // another new identity would come back.
        QCOMPARE(DeviceIdentityStore::loadOrCreate(), identity);
    }

    void unreadableFileIsLeftInPlace_data()
    {
        QTest::addColumn<bool>("folderInItsPlace");
        QTest::newRow("no read permission") << false;
        // A folder cannot be read as a file whatever the user's rights.
        QTest::newRow("folder in its place") << true;
    }

    void unreadableFileIsLeftInPlace()
    {
        QFETCH(bool, folderInItsPlace);
        // Root reads files whatever their mode, so the row without permissions would not produce
        // the failure it needs.
        if (!folderInItsPlace && ::geteuid() == 0)
            QSKIP("permissions do not stop root from reading");
        TestHome home;
        const QString path = home.filePath(identityFile);
        if (folderInItsPlace) {
            // Placing a file below the path turns device.json itself into a folder.
            home.writeFile(identityFile + QStringLiteral("/inside"), "pairing");
        } else {
            home.writeFile(identityFile, QJsonDocument(rfcIdentityJson()).toJson());
            // An empty set of permissions is mode 0000, which shuts out the owner too.
            QVERIFY(QFile::setPermissions(path, {}));
        }

        // Has to be set before the call. It also makes the warning mandatory, since Qt Test fails
        // a test whose expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^phase=identity_unreadable ")));
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        // The caller still gets an identity that can sign, although it is not stored.
        QVERIFY(DeviceIdentityStore::sign(QStringLiteral("payload"), identity));
        QVERIFY(identity.deviceId != hexId(rfcPublic));
        const QDir folder(home.filePath(QStringLiteral(".orvane/identity")));
        // Neither a backup nor a leftover temporary file may appear. An unreadable file may still
        // hold a good identity, so it is not handled like a damaged one.
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("device.json")});
        if (folderInItsPlace) {
            QCOMPARE(home.readFile(identityFile + QStringLiteral("/inside")), QByteArray("pairing"));
            return;
        }

        // Once it can be read again, the paired device is back.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(DeviceIdentityStore::loadOrCreate().deviceId, hexId(rfcPublic));
    }

    void aLinkInPlaceOfTheKeyFileIsNeverFollowed_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("dangling link") << false;
        QTest::newRow("link to someone's key") << true;
    }

    void aLinkInPlaceOfTheKeyFileIsNeverFollowed()
    {
        QFETCH(bool, targetExists);
        TestHome home;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("device.json"));
        // A fully valid identity, so following the link would be visible at once: the returned id
        // would be that of rfcPublic.
        const QByteArray theirs = QJsonDocument(rfcIdentityJson()).toJson();
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(theirs);
            file.close();
            // Mode 0604 is unusual on purpose. Tightening the permissions through the link would
            // turn it into 0600, which the last check would catch.
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        }
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".orvane/identity"))));
        QVERIFY(QFile::link(target, home.filePath(identityFile)));

        // A link is reported as critical, while an unreadable file gives just a warning.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^phase=identity_refused reason=symbolic_link ")));
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        QVERIFY(DeviceIdentityStore::sign(QStringLiteral("payload"), identity));
        QVERIFY(identity.deviceId != hexId(rfcPublic));
        QVERIFY(QFileInfo(home.filePath(identityFile)).isSymLink());
        // For the dangling link this means that no key was written at the place it points to.
        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), theirs);
            QCOMPARE(unixMode(target), 0604);
        }
    }

    // The refusal concerns a link at the key file itself. A linked parent folder is a normal
    // setup, for instance on another disk, and has to keep working across launches.
    void aLinkedOrvaneFolderKeepsItsIdentity()
    {
        TestHome home;
        QTemporaryDir otherDisk;
        QVERIFY(QFile::link(otherDisk.path(), home.filePath(QStringLiteral(".orvane"))));
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        QVERIFY(QFile::exists(QDir(otherDisk.path()).filePath(QStringLiteral("identity/device.json"))));
        QCOMPARE(DeviceIdentityStore::loadOrCreate(), identity);
    }

    void knownAnswerSignature()
    {
        TestHome home;
        home.writeFile(identityFile, QJsonDocument(rfcIdentityJson()).toJson());
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();

        // Ed25519 signatures are deterministic: the same key and message give the same bytes, so
        // the result can be compared with a fixed text.
        QCOMPARE(DeviceIdentityStore::sign(QString(), identity), DeviceIdentityStore::base64Url(rfcEmptySignature));

        const QString payload = QStringLiteral("v3|%1|orvane-macos|ui|operator|operator.admin|1767261000123||bm9uY2U|darwin|")
                                    .arg(identity.deviceId);
        const auto signature = DeviceIdentityStore::sign(payload, identity);
        QVERIFY(signature);
        // OpenSSL checks the signature on its own, using the public key from the constant and not
        // the one the store returned.
        QVERIFY(opensslVerifiesEd25519(rfcPublic, payload.toUtf8(), fromBase64Url(*signature)));
        // The counter-check with one added character shows that the verifier does not simply
        // accept everything.
        QVERIFY(!opensslVerifiesEd25519(rfcPublic, (payload + QLatin1Char('x')).toUtf8(), fromBase64Url(*signature)));
    }

    void wireTextsAreUnpaddedBase64Url()
    {
        TestHome home;
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
        // Several fresh keys are tried because the characters in which base64url differs from
        // plain base64 do not turn up in every text.
        for (int round = 0; round < 8; ++round) {
            // Without this, loadOrCreate would return the stored identity and every round would
            // test the same key.
            QDir(home.filePath(QStringLiteral(".orvane"))).removeRecursively();
            const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
            const auto signature = DeviceIdentityStore::sign(QStringLiteral("payload %1").arg(round), identity);
            const auto key = DeviceIdentityStore::rawPublicKeyBytes(identity.publicKeyPem);
            QVERIFY(signature && key);
            const QString keyText = DeviceIdentityStore::base64Url(*key);
            // A signature has 64 bytes, or 512 bits; at 6 bits per character that takes 86
            // characters without padding. The 32-byte key has 256 bits and takes 43.
            QCOMPARE(signature->size(), 86);
            QCOMPARE(keyText.size(), 43);
            QVERIFY(alphabet.match(*signature).hasMatch());
            QVERIFY(alphabet.match(keyText).hasMatch());
        }
    }

    void signingWithoutAPrivateKeyGivesNothing()
    {
        DeviceIdentity broken;
        // The bare seed without its prefix, the same form that makes a stored file count as
        // damaged. Signing reports it with an empty result.
        broken.privateKeyPem = pem("PRIVATE KEY", rfcSeed);
        QVERIFY(!DeviceIdentityStore::sign(QStringLiteral("x"), broken));
    }

    void publicKeyPemDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("spki") << pem("PUBLIC KEY", spkiPrefix + rfcPublic) << true;
        // Both markers and a valid body are present, but in the wrong order, so searching for each
        // marker separately is not enough.
        QTest::newRow("end before begin") << QStringLiteral("-----END PUBLIC KEY-----\n%1\n-----BEGIN PUBLIC KEY-----\n")
                                                 .arg(QString::fromLatin1((spkiPrefix + rfcPublic).toBase64()))
                                          << false;
        // The body starts with MCow, so the space lands inside the base64 text. Decoding has to be
        // strict, as a lenient decoder would skip the space and find a valid key.
        QTest::newRow("stray space") << pem("PUBLIC KEY", spkiPrefix + rfcPublic).replace(QStringLiteral("MCow"), QStringLiteral("MC ow")) << false;
        // The prefix is intact but 31 key bytes follow, 43 in all instead of 44.
        QTest::newRow("wrong length") << pem("PUBLIC KEY", spkiPrefix + rfcPublic.left(31)) << false;
    }

    void publicKeyPemDecoding()
    {
        QFETCH(QString, text);
        QFETCH(bool, decodes);
        const auto key = DeviceIdentityStore::rawPublicKeyBytes(text);
        QCOMPARE(key.has_value(), decodes);
        if (decodes)
            QCOMPARE(*key, rfcPublic);
    }
};

QTEST_GUILESS_MAIN(tst_DeviceIdentity)
#include "tst_DeviceIdentity.moc"
