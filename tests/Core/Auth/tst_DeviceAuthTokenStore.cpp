/*
 * Checks how device tokens are saved to and cleared from a JSON file below the user's home, by
 * running the store and then reading the raw file back. Helpers build token files as text, so a
 * test can plant a starting state, call the store and compare what lies on disk. The tests cover
 * merging with existing content, setting damaged content aside, symbolic links, permissions and
 * clearing a role. A temporary home has to be in place before the store is used, because the store
 * is given no path.
 */
#include "Core/Auth/DeviceAuthTokenStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Gives the permission bits alone, without the file type, so that results compare with octal
// literals such as 0600. A failed stat gives -1, which equals no mode and therefore fails the
// comparison.
int unixMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

const QString tokenFile = QStringLiteral(".orvane/identity/device-auth.json");

// The time of 1000 ms lies far in the past on purpose: an entry written by the store carries a
// much larger one, so old and new entries can be told apart.
QJsonObject token(const QString &text)
{
    return {{QStringLiteral("token"), text},
            {QStringLiteral("scopes"), QJsonArray{QStringLiteral("operator.admin")}},
            {QStringLiteral("updatedAtMs"), 1000}};
}

QByteArray file(int version, const QString &deviceId, const QJsonObject &tokens)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("deviceId"), deviceId},
                                     {QStringLiteral("tokens"), tokens}})
        .toJson();
}

// Text that does not parse gives an empty object here, so a broken file shows up as a failed
// comparison in the caller.
QJsonObject stored(const TestHome &home)
{
    return QJsonDocument::fromJson(home.readFile(tokenFile)).object();
}

} // namespace

class tst_DeviceAuthTokenStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this function with the test of the same name by the _data suffix, so the two
    // must be renamed together. Each row streams its values in the order of the columns.
    void saveMergesIntoTheFileOfTheSameDevice_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("setAside");

        const QJsonObject two{{QStringLiteral("operator"), token(QStringLiteral("old"))}, {QStringLiteral("node"), token(QStringLiteral("n"))}};
        QTest::newRow("replaces its role, keeps the others and the version")
            << file(3, QStringLiteral("dev-a"), two) << 3 << QStringList{"node", "operator"} << false;
        // The file belongs to dev-b while the test saves for dev-a: version 3 and both tokens are
        // dropped, and the result is version 1 with the new role alone. The file was well formed,
        // so no copy is set aside.
        QTest::newRow("another device starts afresh") << file(3, QStringLiteral("dev-b"), two) << 1 << QStringList{"operator"} << false;
        QJsonObject incomplete = token(QStringLiteral("x"));
        incomplete.remove(QStringLiteral("updatedAtMs"));
        // One bad entry does not cost the others: node lacks its time and goes, viewer stays,
        // operator is added, and version 2 survives. The earlier bytes are still kept in a copy,
        // since something was lost.
        QTest::newRow("an incomplete token is set aside, the good ones stay")
            << file(2, QStringLiteral("dev-a"), {{QStringLiteral("node"), incomplete}, {QStringLiteral("viewer"), token(QStringLiteral("v"))}})
            << 2 << QStringList{"operator", "viewer"} << true;
        QTest::newRow("no header") << QByteArray(R"({"tokens": {}})") << 1 << QStringList{"operator"} << true;
        QTest::newRow("not json") << QByteArray("[") << 1 << QStringList{"operator"} << true;
        QTest::newRow("no file") << QByteArray() << 1 << QStringList{"operator"} << false;
    }

    void saveMergesIntoTheFileOfTheSameDevice()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, version);
        QFETCH(QStringList, roles);
        QFETCH(bool, setAside);
        TestHome home;
        // Empty content stands for a home without a token file, not for a file of zero length.
        if (!before.isEmpty())
            home.writeFile(tokenFile, before);

        DeviceAuthTokenStore().saveToken(QStringLiteral("dev-a"), QStringLiteral("operator"), QStringLiteral("fresh"), {});

        const QJsonObject root = stored(home);
        QCOMPARE(root.value(QStringLiteral("version")).toInt(), version);
        QCOMPARE(root.value(QStringLiteral("deviceId")).toString(), QStringLiteral("dev-a"));
        const QJsonObject tokens = root.value(QStringLiteral("tokens")).toObject();
        QCOMPARE(tokens.keys(), roles);
        const QJsonObject entry = tokens.value(QStringLiteral("operator")).toObject();
        QCOMPARE(entry.value(QStringLiteral("token")).toString(), QStringLiteral("fresh"));
        // The planted operator entry had the scope operator.admin. An empty list shows that the
        // entry is replaced as a whole and scopes are not merged.
        QCOMPARE(entry.value(QStringLiteral("scopes")).toArray(), QJsonArray());
        // Far above the planted 1000, so the time must have been set by this save.
        QVERIFY(entry.value(QStringLiteral("updatedAtMs")).toInteger() > 1700000000000LL);
        if (roles.contains(QStringLiteral("viewer")))
            QCOMPARE(tokens.value(QStringLiteral("viewer")).toObject(), token(QStringLiteral("v")));

        // The name of the copy ends in a part that the test cannot predict, hence the wildcard.
        const QStringList aside = QDir(home.filePath(QStringLiteral(".orvane/identity"))).entryList({QStringLiteral("device-auth.json.corrupt-*")});
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        if (setAside)
            QCOMPARE(home.readFile(QStringLiteral(".orvane/identity/") + aside.first()), before);
    }

    void tokenFileIsNeverReachedThroughALink()
    {
        TestHome home;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("tokens.json"));
        // A valid file of the same device and role, so both calls below would change it if they
        // went through the link.
        const QByteArray theirs = file(1, QStringLiteral("dev-a"), {{QStringLiteral("operator"), token(QStringLiteral("o"))}});
        QDir().mkpath(home.filePath(QStringLiteral(".orvane/identity")));
        QVERIFY(QFile::link(target, home.filePath(tokenFile)));

        DeviceAuthTokenStore().saveToken(QStringLiteral("dev-a"), QStringLiteral("operator"), QStringLiteral("fresh"), {});
        // The link dangles at this point; writing through it would have created the target.
        QVERIFY(!QFile::exists(target));

        QFile planted(target);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write(theirs);
        planted.close();
        DeviceAuthTokenStore().saveToken(QStringLiteral("dev-a"), QStringLiteral("operator"), QStringLiteral("fresh"), {});
        DeviceAuthTokenStore().clearToken(QStringLiteral("dev-a"), QStringLiteral("operator"));
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QCOMPARE(planted.readAll(), theirs);
        // The link must also survive: replacing it with a regular file would count as a failure
        // here.
        QVERIFY(QFileInfo(home.filePath(tokenFile)).isSymLink());
    }

    void writtenFileIsOwnerOnlySortedAndEndsWithNewline()
    {
        TestHome home;
        DeviceAuthTokenStore().saveToken(QStringLiteral("dev-a"), QStringLiteral("operator"), QStringLiteral("t"),
                                         {QStringLiteral("operator.admin")});
        const QByteArray bytes = home.readFile(tokenFile);
        QVERIFY(bytes.endsWith("}\n"));
        QVERIFY(bytes.indexOf("\"deviceId\"") < bytes.indexOf("\"tokens\""));
        QVERIFY(bytes.indexOf("\"tokens\"") < bytes.indexOf("\"version\""));
        // The closing quote matters in the search text: without it, "token" would also match
        // "tokens", which comes earlier.
        QVERIFY(bytes.indexOf("\"scopes\"") < bytes.indexOf("\"token\""));
        QCOMPARE(unixMode(home.filePath(tokenFile)), 0600);
        QCOMPARE(unixMode(home.filePath(QStringLiteral(".orvane/identity"))), 0700);
    }

    void clearDropsOnlyThatRoleOfThatDevice_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rolesAfter"); // empty list plus unchanged bytes means untouched
        QTest::addColumn<bool>("untouched");

        const QJsonObject two{{QStringLiteral("operator"), token(QStringLiteral("o"))}, {QStringLiteral("node"), token(QStringLiteral("n"))}};
        QTest::newRow("drops the role") << file(4, QStringLiteral("dev-a"), two) << "operator" << QStringList{"node"} << false;
        // The role is absent, yet the file may be written again; version and roles have to come
        // out the same.
        QTest::newRow("role without entry rewrites the same content")
            << file(4, QStringLiteral("dev-a"), two) << "viewer" << QStringList{"node", "operator"} << false;
        QTest::newRow("other device left alone") << file(4, QStringLiteral("dev-b"), two) << "operator" << QStringList{} << true;
        QJsonObject incomplete = token(QStringLiteral("x"));
        incomplete.remove(QStringLiteral("updatedAtMs"));
        // Unlike a save, which drops the bad entry and carries on, clearing leaves such a file as
        // it is, byte for byte.
        QTest::newRow("undecodable left alone")
            << file(4, QStringLiteral("dev-a"), {{QStringLiteral("operator"), incomplete}}) << "operator" << QStringList{} << true;
    }

    void clearDropsOnlyThatRoleOfThatDevice()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, role);
        QFETCH(QStringList, rolesAfter);
        QFETCH(bool, untouched);
        TestHome home;
        home.writeFile(tokenFile, before);

        DeviceAuthTokenStore().clearToken(QStringLiteral("dev-a"), role);

        // For these rows rolesAfter is just a filler, so the test must end before it is compared.
        if (untouched) {
            QCOMPARE(home.readFile(tokenFile), before);
            return;
        }
        const QJsonObject root = stored(home);
        QCOMPARE(root.value(QStringLiteral("version")).toInt(), 4);
        QCOMPARE(root.value(QStringLiteral("tokens")).toObject().keys(), rolesAfter);
    }
};

// The test class is declared in a .cpp file, so the generated moc code has to be included after
// it.
QTEST_GUILESS_MAIN(tst_DeviceAuthTokenStore)
#include "tst_DeviceAuthTokenStore.moc"
