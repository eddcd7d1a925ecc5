/*
 * Checks the two parts account handling rests on: the JSON file that keeps the secrets, and the
 * rules for the service's address. The store cases go through save, read and remove and then look
 * at the file itself for its permissions, its other entries and copies moved aside. Two stores may
 * share one path under different service names, and neither may disturb the other. The address
 * cases set the environment variable that AccountApi::endpoint() reads, so they have to unset it
 * again.
 */
#include "Core/Auth/AccountApi.h"
#include "Core/Auth/FileSecretStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_AccountStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileStoreKeepsItemsOwnerOnly()
    {
        TestHome home;
        const QString path = home.filePath(u"data/secrets.json"_s);
        FileSecretStore store(u"com.quorvex.auth"_s, path);
        FileSecretStore otherService(u"other"_s, path);
        // Neither the file nor its folder has been written to yet; that reads as absent and not as
        // a failure.
        QCOMPARE(store.read(u"access_token"_s), std::nullopt);

        store.save(u"access_token"_s, u"at_1"_s);
        store.save(u"user_nickname"_s, u""_s);
        otherService.save(u"access_token"_s, u"other"_s);
        store.save(u"access_token"_s, u"at_2"_s);
        QCOMPARE(store.read(u"access_token"_s), u"at_2"_s);
        // An item saved as empty text is still there, which is not the same as one never saved.
        QCOMPARE(store.read(u"user_nickname"_s), u""_s);
        QCOMPARE(otherService.read(u"access_token"_s), u"other"_s);
        // For a file owned by the current user Qt reports the owner and the user flags together,
        // so mode 0600 shows up as these four.
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile::permissions(path), ownerOnly);

        store.remove(u"access_token"_s);
        QCOMPARE(store.read(u"access_token"_s), std::nullopt);
        QCOMPARE(otherService.read(u"access_token"_s), u"other"_s);
    }

    // The three rows fail at different depths: the text does not parse, the root is no object, or
    // only this service's own entry has the wrong shape.
    void unusableFileIsMovedAsideBeforeWriting_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{not json");
        QTest::newRow("an array") << QByteArray(R"([{"refresh_token":"rt_1"}])");
        QTest::newRow("service entry not an object") << QByteArray(R"({"com.quorvex.auth":["rt_1"]})");
    }

    void unusableFileIsMovedAsideBeforeWriting()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        const QString path = home.writeFile(u"secrets.json"_s, content);
        FileSecretStore store(u"com.quorvex.auth"_s, path);
        QCOMPARE(store.read(u"access_token"_s), std::nullopt);
        store.save(u"access_token"_s, u"at_1"_s);
        QCOMPARE(store.read(u"access_token"_s), u"at_1"_s);
        const QStringList aside = QDir(home.path()).entryList({u"secrets.json.corrupt-*"_s});
        // One read and one save came across the bad content, yet only one copy may result from
        // them.
        QCOMPARE(aside.size(), 1);
        // The copy must match byte for byte, as it may hold the only refresh token left.
        QCOMPARE(home.readFile(aside.first()), content);
    }

    // Counterpart to the case above: the odd entry belongs to another service, so the file stays
    // in use and that entry is carried over as it was.
    void otherServicesSurviveWhateverTheirShape()
    {
        TestHome home;
        const QByteArray content = R"({"other":"odd","com.quorvex.auth":{"refresh_token":"rt_1"}})";
        const QString path = home.writeFile(u"secrets.json"_s, content);
        FileSecretStore store(u"com.quorvex.auth"_s, path);
        store.save(u"access_token"_s, u"at_1"_s);
        QCOMPARE(store.read(u"refresh_token"_s), u"rt_1"_s);
        QCOMPARE(QJsonDocument::fromJson(home.readFile(u"secrets.json"_s)).object().value(u"other"_s).toString(), u"odd"_s);
        QVERIFY(QDir(home.path()).entryList({u"secrets.json.corrupt-*"_s}).isEmpty());
    }

    void secretsAreNeverWrittenThroughALink()
    {
        TestHome home;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(u"planted.json"_s);
        const QString path = home.filePath(u"secrets.json"_s);
        // The link's target does not exist, so a write through the link would create it. Its
        // absence afterwards is proof enough.
        QVERIFY(QFile::link(target, path));
        // Has to be set up before the save. It also makes the test fail if the warning does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^phase=secret_file_refused reason=symbolic_link "_s));
        FileSecretStore(u"com.quorvex.auth"_s, path).save(u"access_token"_s, u"at_1"_s);
        QVERIFY(!QFile::exists(target));
        QVERIFY(QFileInfo(path).isSymLink());
    }

    void nonTextItemsReadAsAbsent()
    {
        TestHome home;
        const QString path = home.writeFile(u"secrets.json"_s, R"({"com.quorvex.auth":{"access_token":7}})");
        // The number 7 is not turned into the text "7".
        QCOMPARE(FileSecretStore(u"com.quorvex.auth"_s, path).read(u"access_token"_s), std::nullopt);
    }

    void baseUrlMustBeSafe_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://account.example.com"_s << true;
        QTest::newRow("http loopback v4") << u"http://127.0.0.1:18790"_s << true;
        QTest::newRow("http localhost") << u"http://localhost:1"_s << true;
        QTest::newRow("http loopback v6") << u"http://[::1]:8080"_s << true;
        QTest::newRow("http remote") << u"http://account.example.com"_s << false;
        // The host only begins like the loopback address, so comparing prefixes would wrongly let
        // it through.
        QTest::newRow("http lookalike") << u"http://127.0.0.1.example.com"_s << false;
        QTest::newRow("file") << u"file:///etc"_s << false;
        // A name and password in the address rule it out even over https.
        QTest::newRow("credentials") << u"https://user:pw@example.com"_s << false;
        QTest::newRow("garbage") << u"::"_s << false;
    }

    void baseUrlMustBeSafe()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(AccountApi::isAllowedBaseUrl(QUrl(url)), allowed);
    }

    void endpointJoinsBaseAndPath()
    {
        qputenv(AccountApi::environmentVariable, "http://127.0.0.1:5000/base/");
        // The slash ending the base and the one starting the path become one, and /base is kept.
        // In the value "a b&c" the & must become %26, or the server would see a second parameter.
        QCOMPARE(AccountApi::endpoint(u"/api/auth/device-poll"_s, QUrlQuery{{u"device_code"_s, u"a b&c"_s}})->toString(QUrl::FullyEncoded),
                 u"http://127.0.0.1:5000/base/api/auth/device-poll?device_code=a%20b%26c"_s);
        qputenv(AccountApi::environmentVariable, "http://account.example.com");
        // An address that is not allowed gives no endpoint at all, so a caller has nothing to send
        // a token to.
        QCOMPARE(AccountApi::endpoint(u"/api/user/profile"_s), std::nullopt);
        qunsetenv(AccountApi::environmentVariable);
    }
};

QTEST_GUILESS_MAIN(tst_AccountStores)
#include "tst_AccountStores.moc"
