/*
 * Runs the configuration writer against a temporary home and reads back what it left on disk. The
 * cases cover a missing file, a readable file whose foreign keys have to survive the merge, and a
 * file that cannot be used and is moved aside. Contents are compared as parsed objects, so key
 * order and spacing matter only where a test looks at the raw bytes. The files the merge writes
 * must also end up accessible to their owner alone.
 */
#include "Features/Installation/GatewayConfigurationWriter.h"

#include "TestHome.h"
#include "ExpectedFailureText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include <unistd.h>

namespace {
// Text that is not JSON, or whose root is not an object, gives an empty object here, which then
// differs from any expected settings.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// What save() writes for the token "tok" when there is nothing to merge with. The idle limit of
// 5256000 minutes is 3650 days of 1440 minutes.
const QByteArray wizardKeys = R"({
    "gateway": {"auth": {"token": "tok"}, "mode": "local", "reload": {"deferralTimeoutMs": 0}},
    "session": {"dmScope": "per-channel-peer", "reset": {"idleMinutes": 5256000, "mode": "idle"}},
    "tools": {"profile": "full"}
})";

// For a file that belongs to the running user, Qt reports the owner's rights a second time as the
// User flags, so an exact comparison needs both pairs.
QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
}
}

class tst_GatewayConfigurationWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyHomeGetsOnlyTheWizardKeys()
    {
        TestHome home;
        const QString path = home.filePath(".orvane/orvane.json");
        const auto saved = GatewayConfigurationWriter::save(path, "tok");
        VERIFY_HAS_VALUE(saved);
        // There was no file before, so there is nothing to move aside.
        QCOMPARE(saved->movedAsidePath, std::nullopt);
        const QByteArray written = home.readFile(".orvane/orvane.json");
        QCOMPARE(parse(written), parse(wizardKeys));
        // Checks the indented form with four spaces per level, which the parsed comparison above
        // cannot see.
        QVERIFY(written.startsWith("{\n    \"gateway\": {\n        \"auth\": {"));
        QCOMPARE(QFile::permissions(path), ownerOnly());
        // Hidden files are counted too, so a leftover temporary or backup file would make this
        // more than one.
        QVERIFY(QDir(home.filePath(".orvane")).entryList(QDir::Files | QDir::Hidden).size() == 1);
    }

    void mergeKeepsWhatIsNotOurs_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("expected");
        // A reset that names a mode is the user's own choice: no idleMinutes is added to it, while
        // the missing dmScope beside it is filled in.
        QTest::newRow("reset with a mode stays as it is")
            << QByteArray(R"({"session": {"reset": {"mode": "daily", "atHour": 4}}})")
            << QByteArray(R"({"gateway": {"auth": {"token": "tok"}, "mode": "local", "reload": {"deferralTimeoutMs": 0}},
                              "session": {"dmScope": "per-channel-peer", "reset": {"atHour": 4, "mode": "daily"}},
                              "tools": {"profile": "full"}})");
        // Without a mode the whole reset is replaced, so 30 minutes become 5256000. The existing
        // dmScope "main" is overwritten as well.
        QTest::newRow("reset without a mode becomes idle")
            << QByteArray(R"({"session": {"dmScope": "main", "reset": {"idleMinutes": 30}}})")
            << wizardKeys;
        // The merge works key by key inside nested objects: token, gateway mode and profile are
        // overwritten, while port, password, reload mode and the allow list next to them stay.
        QTest::newRow("foreign keys survive")
            << QByteArray(R"({"gateway": {"port": 19001, "auth": {"token": "old", "password": "p"}, "mode": "remote",
                                          "reload": {"mode": "hot"}},
                              "models": {"default": "m"}, "agents": {"list": [{"id": "main"}]},
                              "tools": {"allow": ["x"], "profile": "minimal"}})")
            << QByteArray(R"({"gateway": {"port": 19001, "auth": {"token": "tok", "password": "p"}, "mode": "local",
                                          "reload": {"mode": "hot", "deferralTimeoutMs": 0}},
                              "models": {"default": "m"}, "agents": {"list": [{"id": "main"}]},
                              "session": {"dmScope": "per-channel-peer", "reset": {"idleMinutes": 5256000, "mode": "idle"}},
                              "tools": {"allow": ["x"], "profile": "full"}})");
        // The root is still an object, so the file counts as usable and only the wrong value gives
        // way.
        QTest::newRow("a gateway that is not an object is replaced")
            << QByteArray(R"({"gateway": "local"})") << wizardKeys;
    }

    void mergeKeepsWhatIsNotOurs()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, expected);
        TestHome home;
        const QString path = home.writeFile(".orvane/orvane.json", existing);
        // Opens the file to others first, so that the check at the end proves save() narrows the
        // rights of an existing file.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        const auto saved = GatewayConfigurationWriter::save(path, "tok");
        VERIFY_HAS_VALUE(saved);
        QCOMPARE(saved->movedAsidePath, std::nullopt);
        QCOMPARE(parse(home.readFile(".orvane/orvane.json")), parse(expected));
        QCOMPARE(QFile::permissions(path), ownerOnly());
    }

    // Our keys alone must never replace settings we could not read.
    void unusableFileIsMovedAsideAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable");
        // The trailing comma makes this invalid JSON.
        QTest::newRow("not JSON") << QByteArray("{\"gateway\": {\"port\": 1,}") << false;
        // Valid JSON, but there is no object at the root to merge into.
        QTest::newRow("an array") << QByteArray("[{\"gateway\": {}}]") << false;
        // An existing empty file is moved aside too, unlike a missing one.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("unreadable") << QByteArray(R"({"models": {}})") << true;
    }

    void unusableFileIsMovedAsideAndKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        // Root ignores file permissions, so the unreadable case cannot be set up for it.
        if (unreadable && ::geteuid() == 0)
            QSKIP("root reads every file");
        TestHome home;
        const QString path = home.writeFile(".orvane/orvane.json", content);
        if (unreadable)
            QFile::setPermissions(path, QFileDevice::WriteOwner);

        const auto saved = GatewayConfigurationWriter::save(path, "tok");
        VERIFY_HAS_VALUE(saved);
        QVERIFY(saved->movedAsidePath.has_value());
        // The moved file may still carry its write-only rights, and the test has to read it.
        QFile::setPermissions(*saved->movedAsidePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile kept(*saved->movedAsidePath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The old content must survive byte for byte, even when it could not be parsed.
        QCOMPARE(kept.readAll(), content);
        QCOMPARE(parse(home.readFile(".orvane/orvane.json")), parse(wizardKeys));
    }
};

QTEST_GUILESS_MAIN(tst_GatewayConfigurationWriter)
#include "tst_GatewayConfigurationWriter.moc"
