/*
 * Runs the Node.js installer against a fresh home folder, an override folder for bundled resources
 * and a local HTTP server, so no test needs the network. Small archives made with the system's tar
 * take the place of real ones, and a shell script that prints a version plays node. The tests
 * follow both ways to a runtime, from the bundled archive and by download, and check what is left
 * on disk after success and after failure. Tables cover the pure helpers for archive members,
 * checksum lists and country codes. makeInstaller() relies on init() having set up the home
 * folder.
 */
#include "Core/Install/BundledResources.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/NodeVersion.h"
#include "Core/Install/TarArchive.h"

#include "LocalHttpServer.h"
#include "TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace {
// The printed version ends up in the installation log. It is the same for the v30.1.0 download, so
// that install succeeds without the two versions agreeing.
const QString nodeScript = QStringLiteral("#!/bin/sh\necho v24.18.0\n");

// Runs the event loop until the task ends, which the local server and the installer's timers need
// in order to make progress.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void writeExecutable(const QString &path, const QString &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A gzip tar with one top folder, like an official Node.js archive.
QString makeNodeArchive(const QString &folder, const QString &archiveName, bool withNode)
{
    const QString top = folder + QStringLiteral("/assemble/node-top");
    // Clears what an earlier call left in the same folder, so that an archive made without node
    // cannot pick up an old one.
    QDir(top).removeRecursively();
    if (withNode)
        writeExecutable(top + QStringLiteral("/bin/node"), nodeScript);
    // Present in both kinds of archive, so the one without node still has a bin folder and fails
    // for the missing binary alone.
    writeExecutable(top + QStringLiteral("/bin/npm"), QStringLiteral("#!/bin/sh\n"));
    const QString archive = folder + QLatin1Char('/') + archiveName;
    QProcess tar;
    // Changing to the folder first makes the member names start with node-top instead of the
    // temporary path.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), folder + QStringLiteral("/assemble"),
                                      QStringLiteral("node-top")});
    tar.waitForFinished();
    return archive;
}

QString sha256Of(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}
}

class tst_NodeInstaller : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<QTemporaryDir> resources;
    QString bundledName;

    // Shortens the waits and narrows the search for node to the install folder, so that a runtime
    // installed on the test machine cannot make a test pass. The machine kind has to match the one
    // used for bundledName in init(), or the bundled archive would not be found.
    std::unique_ptr<NodeInstaller> makeInstaller()
    {
        auto installer = std::make_unique<NodeInstaller>(nullptr);
        installer->setVerificationPause(std::chrono::milliseconds(0));
        installer->setTickerInterval(std::chrono::milliseconds(1));
        installer->setKnownNodeLocations({NodeInstaller::nodeInstallDir() + QStringLiteral("/bin/node")});
        installer->setMachineKind(QStringLiteral("x64"));
        return installer;
    }

    // The marker shows later where the old runtime went: into a backup on success, or still in
    // place after a failure.
    void installOldRuntime() { home->writeFile(".orvane/node/bin/old-marker", "old"); }
    // Sorted by name, so \"node\" comes before any \"node.bak-\" folder, on which the tests rely.
    QStringList siblings() const
    {
        return QDir(home->filePath(".orvane")).entryList({"node*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        resources = std::make_unique<QTemporaryDir>();
        BundledResources::setDirectoryOverride(resources->path());
        bundledName = BundledResources::nodeArchiveName(NodeInstaller::bundledNodeVersion(), QStringLiteral("x64"));
    }

    void cleanup()
    {
        // The override goes first, so that it does not point at a deleted folder.
        BundledResources::clearDirectoryOverride();
        resources.reset();
        home.reset();
    }

    void bundledArchiveReplacesRuntimeAndKeepsOneBackup()
    {
        makeNodeArchive(resources->path(), bundledName, true);
        installOldRuntime();
        // A backup from an earlier install; it has to give way to the new one.
        home->writeFile(".orvane/node.bak-1/stale", "x");
        auto installer = makeInstaller();

        const auto result = await(installer->installNodeJS());
        QVERIFY2(result, qPrintable(installer->installationLog()));
        QVERIFY(QFileInfo(home->filePath(".orvane/node/bin/node")).isExecutable());
        QVERIFY(!installer->isInstalling());
        QCOMPARE(installer->downloadProgress(), 1.0);
        QVERIFY(installer->installationLog().contains("Node.js v24.18.0 installed at " + home->filePath(".orvane/node/bin/node")));

        const QStringList left = siblings();
        // The new runtime and one backup: the old runtime was moved aside and node.bak-1 was
        // removed.
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.first(), QStringLiteral("node"));
        QVERIFY(left.last().startsWith("node.bak-") && left.last() != "node.bak-1");
        QCOMPARE(home->readFile(".orvane/" + left.last() + "/bin/old-marker"), QByteArray("old"));
    }

    void brokenArchivesKeepTheOldRuntime_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<QString>("descriptionStart");
        QTest::newRow("not a gzip tar") << true << "Failed to install Node.js: Command execution failed: ";
        QTest::newRow("no bin/node") << false << "Failed to install Node.js: Node binary not found at ";
    }

    // The two archives fail at different steps, one while unpacking and the other when bin/node is
    // looked for. In both cases the old runtime must be back or untouched, with no backup or work
    // folder beside it.
    void brokenArchivesKeepTheOldRuntime()
    {
        QFETCH(bool, corrupt);
        QFETCH(QString, descriptionStart);
        if (corrupt) {
            QFile file(resources->filePath(bundledName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed and written out at the end of this block, before the installer
            // opens it.
            file.write("this is not an archive");
        } else {
            makeNodeArchive(resources->path(), bundledName, false);
        }
        installOldRuntime();
        auto installer = makeInstaller();

        const auto result = await(installer->installNodeJS());
        QVERIFY(!result);
        QVERIFY2(result.error().localizedDescription().startsWith(descriptionStart), qPrintable(result.error().localizedDescription()));
        QCOMPARE(installer->installationStatus(), result.error().localizedDescription());
        QCOMPARE(installer->error(), result.error());
        QVERIFY(!installer->isInstalling());
        QCOMPARE(home->readFile(".orvane/node/bin/old-marker"), QByteArray("old"));
        QCOMPARE(siblings(), QStringList{"node"});
    }

    // Calls the bundled step alone, where a missing archive is an error; installNodeJS() goes on
    // to a download instead.
    void bundledInstallWithoutArchiveChangesNothing()
    {
        auto installer = makeInstaller();
        const auto result = await(installer->installBundledNode());
        QVERIFY(!result);
        QCOMPARE(result.error().localizedDescription(),
                 QStringLiteral("Failed to install Node.js: bundled Node tarball missing from app resources"));
        // The archive is looked for before anything is created, so not even the parent folder
        // appears.
        QVERIFY(!QFileInfo::exists(home->filePath(".orvane")));
    }

    void verificationFailsWithoutRuntime()
    {
        auto installer = makeInstaller();
        const auto result = await(installer->verifyInstallation());
        QVERIFY(!result);
        QCOMPARE(result.error().localizedDescription(), QStringLiteral("Node.js installation could not be verified"));
        QVERIFY(installer->installationLog().contains("Checked: " + home->filePath(".orvane/node/bin/node")));
    }

    void unsafeMembers_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("refused");
        // Two dots inside a name, as in \"a..b\", do not lead upwards; they matter only as a whole
        // path component.
        QTest::newRow("ordinary") << QStringList{"node/bin/node", "node/lib/a..b"} << "";
        QTest::newRow("absolute") << QStringList{"node/bin/node", "/etc/profile"} << "/etc/profile";
        QTest::newRow("parent") << QStringList{"node/../../.bashrc"} << "node/../../.bashrc";
    }

    void unsafeMembers()
    {
        QFETCH(QStringList, members);
        QTEST(TarArchive::firstUnsafeMember(members).value_or(QString()), "refused");
    }

    void shasums_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("expected");
        // 64 hex digits are the length of a SHA-256 digest; the upper-case form has to come back
        // in lower case.
        const QByteArray upper = QByteArray(64, 'A');
        const QByteArray lower = QByteArray(64, 'a');
        QTest::newRow("upper case, two spaces") << upper + "  node-v1-linux-x64.tar.gz\n" << QString(lower);
        // The first line with the right name has a digest of three characters. The search ends
        // there without a result, although the next line would do.
        QTest::newRow("first matching line decides")
            << "abc  node-v1-linux-x64.tar.gz\n" + lower + "  node-v1-linux-x64.tar.gz\n" << "";
        QTest::newRow("other files skipped") << lower + "  node-v1-linux-arm64.tar.gz\n" << "";
        // 0xff never occurs in valid UTF-8, so the list cannot be decoded.
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe  node-v1-linux-x64.tar.gz") << "";
    }

    void shasums()
    {
        QFETCH(QByteArray, list);
        QTEST(NodeInstaller::expectedDigestFromShasums(list, "node-v1-linux-x64.tar.gz").value_or(QString()), "expected");
    }

    void countryCode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("country_code") << QByteArray(R"({"country_code":"CN"})") << "CN";
        // A value that is not text is passed over for the next key. The letter case stays as sent,
        // so comparing has to allow for both.
        QTest::newRow("number falls through") << QByteArray(R"({"country_code":1,"countryCode":"cn"})") << "cn";
        QTest::newRow("country") << QByteArray(R"({"country":"US"})") << "US";
        QTest::newRow("none") << QByteArray(R"({"ip":"1.2.3.4"})") << "";
        QTest::newRow("not an object") << QByteArray("[]") << "<none>";
    }

    void countryCode()
    {
        QFETCH(QByteArray, json);
        QTEST(NodeInstaller::countryCode(json).value_or(QStringLiteral("<none>")), "expected");
    }

    void releaseIndex()
    {
        const auto index = NodeVersion::decodeIndex(
            R"([{"version":"v25.0.0","lts":false},{"version":"v24.19.0","lts":"Krypton"},{"version":"v24.18.0","lts":true}])");
        QVERIFY(index);
        // A release line's name and a plain true both count as LTS; the name itself is not kept.
        QCOMPARE(index->at(1), (NodeVersion{"v24.19.0", true}));
        // An entry without the lts key makes the whole index unreadable instead of being skipped.
        QVERIFY(!NodeVersion::decodeIndex(R"([{"version":"v25.0.0"}])"));
    }

    // With no bundled archive in the resources the installer has to download. The official address
    // has no routes and would answer 404, so success shows that the mirror was used.
    void downloadsFromTheMirrorInChinaAndChecksTheDigest()
    {
        LocalHttpServer server;
        QTemporaryDir served;
        const QString archiveName = BundledResources::nodeArchiveName("v30.1.0", "x64");
        QFile archive(makeNodeArchive(served.path(), archiveName, true));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray bytes = archive.readAll();
        // The two services disagree. The second one's \"cn\", in lower case, is enough for the
        // region to count as China.
        server.set("/geoip", R"({"country_code":"DE"})");
        server.set("/json", R"({"countryCode":"cn"})");
        // The newest release is not LTS, so v30.1.0 has to be chosen.
        server.set("/mirror/index.json", R"([{"version":"v31.0.0","lts":false},{"version":"v30.1.0","lts":"Line"}])");
        server.set("/mirror/v30.1.0/" + archiveName, bytes);
        server.set("/mirror/v30.1.0/SHASUMS256.txt", sha256Of(archive.fileName()).toLatin1() + "  " + archiveName.toLatin1() + "\n");

        auto installer = makeInstaller();
        installer->setEndpoints({server.url("/official"), server.url("/mirror"), {server.url("/geoip"), server.url("/json")}});
        const auto result = await(installer->installNodeJS());
        QVERIFY2(result, qPrintable(installer->installationLog()));
        QVERIFY(installer->isChinaRegion());
        QVERIFY(installer->installationLog().contains("Node tarball checksum verified (sha256 " + sha256Of(archive.fileName()).left(12)));
        QVERIFY(QFileInfo(home->filePath(".orvane/node/bin/node")).isExecutable());
        QVERIFY(!QFile::exists(QDir::temp().filePath(archiveName)));
        // The folder must be closed to reading by the group and by others.
        QCOMPARE(QFile::permissions(home->filePath(".orvane")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions{});

        // The same archive is offered again with a digest of 64 b's, so the contents are whole and
        // the comparison alone can fail. The message shows the first 12 digits of both digests.
        server.set("/mirror/v30.1.0/SHASUMS256.txt", QByteArray(64, 'b') + "  " + archiveName.toLatin1() + "\n");
        const auto mismatch = await(installer->downloadNodePkg("v30.1.0"));
        QVERIFY(!mismatch);
        QCOMPARE(mismatch.error().localizedDescription(),
                 "Failed to download Node.js: Checksum mismatch for " + archiveName + ": expected bbbbbbbbbbbb\u2026, got "
                     + sha256Of(archive.fileName()).left(12) + "\u2026");
        QVERIFY(!QFile::exists(QDir::temp().filePath(archiveName)));
    }

    // Only a body that arrived whole goes on to the checksum: a broken or cancelled transfer says so.
    void downloadEndings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("description"); // its start
        // The page of a 404 answer arrives whole, so it gets as far as the digest and fails there.
        QTest::newRow("error page") << "404" << "Failed to download Node.js: Checksum mismatch for ";
        QTest::newRow("connection lost after the headers") << "hang up" << "Failed to download Node.js: ";
        QTest::newRow("cancelled after the headers") << "cancel" << "Failed to download Node.js: Operation canceled";
    }

    void downloadEndings()
    {
        QFETCH(QString, ending);
        QFETCH(QString, description);
        LocalHttpServer server;
        const QString archiveName = BundledResources::nodeArchiveName("v30.1.0", "x64");
        const QString shasums = "/dist/v30.1.0/SHASUMS256.txt";
        server.set(shasums, QByteArray(64, 'b') + "  " + archiveName.toLatin1() + "\n");
        // Sends 64 KiB of an announced 1 MiB. The line is then closed for \"hang up\" and stays
        // open for \"cancel\", where the transfer would otherwise wait for the rest.
        if (ending != "404")
            server.setTruncated("/dist/v30.1.0/" + archiveName, QByteArray(64 * 1024, 'x'), 1024 * 1024, ending == "hang up");
        auto installer = makeInstaller();
        // With no services to ask for the country, the official address stays in use.
        installer->setEndpoints({server.url("/dist"), server.url("/mirror"), {}});
        // Cancelled once body bytes reached the partial file, so the headers surely came first.
        QTimer watch;
        connect(&watch, &QTimer::timeout, installer.get(), [&] {
            // A file that does not exist has size 0, so polling may start before the download has
            // created it.
            if (QFileInfo(QDir::temp().filePath(archiveName + ".part")).size() > 0) {
                watch.stop();
                installer->cancelDownload();
            }
        });
        if (ending == "cancel")
            watch.start(5);

        const auto result = await(installer->downloadNodePkg("v30.1.0"));
        QVERIFY(!result);
        QVERIFY2(result.error().localizedDescription().startsWith(description), qPrintable(result.error().localizedDescription()));
        // The checksum list is asked for after a complete body, so a request for it tells how far
        // the download got.
        QCOMPARE(server.requests.contains(shasums), ending == "404");
        QVERIFY(!QFile::exists(QDir::temp().filePath(archiveName)));
        // The partial file has to go in all three cases, or it would be left behind in the shared
        // temporary folder.
        QVERIFY(!QFile::exists(QDir::temp().filePath(archiveName + ".part")));
    }

    // The index can be read but offers nothing to install, which must be an error and not an empty
    // version.
    void indexWithoutLtsIsANetworkError()
    {
        LocalHttpServer server;
        server.set("/dist/index.json", R"([{"version":"v31.0.0","lts":false}])");
        auto installer = makeInstaller();
        installer->setEndpoints({server.url("/dist"), server.url("/mirror"), {}});
        const auto result = await(installer->getLatestNodeVersion());
        QVERIFY(!result);
        QCOMPARE(result.error().localizedDescription(), QStringLiteral("Network error: No LTS version found"));
    }

    // The page binds to the progress by name; its change must reach it.
    void progressPropertyAnnouncesItsChange()
    {
        NodeInstaller installer(nullptr);
        const QMetaObject *meta = installer.metaObject();
        const QMetaProperty progress = meta->property(meta->indexOfProperty("downloadProgress"));
        QVERIFY(progress.hasNotifySignal());
        // Set up before the change, since a spy records nothing that was emitted earlier.
        QSignalSpy changed(&installer, progress.notifySignal());
        installer.showFixture({}, 0.5, QStringLiteral("half"), true);
        // One change must give one signal, and the value read through the property has to be the
        // new one by then.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(progress.read(&installer).toDouble(), 0.5);
    }
};

QTEST_GUILESS_MAIN(tst_NodeInstaller)
#include "tst_NodeInstaller.moc"
