#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Core/Update/OrvaneCoreUpgradeInflightMarker.h"
#include "Core/Update/OrvaneRunningCoreLocator.h"

#include "StandInCli.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>
#include <QCoroTimer>

#include <unistd.h>

namespace {

// The two archives must hold the versions the tests name, 2026.6.10 here and 2026.7.2 below, as
// the versions are read back from the unpacked packages.
const QString oldBundle = QStringLiteral(ZORVATH_BINARY_DIR "/test-resources/orvane-bundle-2026.6.10.tar.gz");
const QString newBundle = QStringLiteral(ZORVATH_RUNTIME_DIR "/resources/orvane-bundle.tar.gz");

// Port 0 lets the system choose. The server closes on return, which frees the port for the gateway
// to bind; a failed listen gives 0.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Blocks for up to 60 seconds. A program that does not start, runs too long or exits with another
// code than 0 gives false, and output then holds its normal and error text together.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = process.readAll();
    return finished && process.exitCode() == 0;
}

// Builds the layout of an npm prefix: the package from the archive, plus the relative command link
// made here. Linking fails if bin/orvane already exists, so an old link has to be moved away
// first.
bool unpackCore(const QString &bundle, const QString &prefix)
{
    QDir().mkpath(prefix + "/bin");
    return run("tar", {"-xzf", bundle, "-C", prefix})
        && QFile::link("../lib/node_modules/orvane/orvane.mjs", prefix + "/bin/orvane");
}

// Any HTTP status counts as an answer, even an error status; a refused connection or 2 seconds of
// silence leaves the attribute invalid. finished is emitted on failure too, so the local loop ends
// either way. NoProxy keeps a proxy set in the environment out of the loopback request.
bool gatewayAnswers(int port)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port)));
    request.setTransferTimeout(2000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void wait(QCoro::Task<void> task, int timeoutMs)
{
    bool done = false;
    [](QCoro::Task<void> t, bool &flag) -> QCoro::Task<void> {
        co_await t;
        flag = true;
    }(std::move(task), done);
    QTRY_VERIFY_WITH_TIMEOUT(done, timeoutMs);
}

} // namespace

// The upgrade against the stand-in core and launchctl in a temporary home:
// a running 2026.6.10 core is swapped for the shipped one, or rolled back.
class tst_UpgradeEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QTemporaryDir m_resources;
    QByteArray m_previousPath;
    int m_port = 0;
    // The service holds a pointer to the executor, and the coordinator holds pointers to both.
    // They are declared in that order and have to be released in reverse.
    std::unique_ptr<CommandExecutor> m_executor;
    std::unique_ptr<OrvaneService> m_service;
    std::unique_ptr<OrvaneCoreUpgradeCoordinator> m_upgrade;

    QString cli() const { return m_home->filePath(".npm-global/bin/orvane"); }

    void writeHook(const QString &name, const QJsonObject &hook)
    {
        m_home->writeFile(".orvane/standin/" + name, QJsonDocument(hook).toJson());
    }

    // Asks the gateway once, without retrying, so the install command must not return before the
    // gateway listens. The command's output is shown only when it fails.
    bool startInstalledCore()
    {
        QByteArray output;
        const bool installed = run(cli(), {"gateway", "install", "--force"}, &output);
        if (!installed)
            qWarning().noquote() << output;
        return installed && gatewayAnswers(m_port);
    }

    // Follows the launch agent to the package folder it starts and reads the version there, so it
    // tells which core the service is set to run. Without such a folder the result is nullopt.
    std::optional<QString> runningVersion() const
    {
        const auto folder = OrvaneRunningCoreLocator::packageDirectoryFromLaunchAgent(m_home->path());
        return folder ? OrvaneRunningCoreLocator::version(*folder) : std::nullopt;
    }

    QString defaultsFile() const { return m_home->filePath("defaults.ini"); }
    bool hasFailureMemory() const { return QSettings(defaultsFile(), QSettings::IniFormat).contains("orvaneCoreUpgradeFailure"); }

    QStringList backupRoots() const
    {
        return QDir(m_home->filePath(".orvane/core-upgrade-backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    // A skip in initTestCase() skips the whole class, so a build without the bundles does not show
    // up as a row of failures.
    void initTestCase()
    {
        if (!QFileInfo::exists(oldBundle) || !QFileInfo::exists(newBundle) || !StandInCli::isAvailable())
            QSKIP("the core bundles or the stand-ins were not built");
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_previousPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(StandInCli::launchctlFolder()) + ':' + m_previousPath);
        m_port = freePort();
        m_home->writeFile(".orvane/orvane.json",
                          QJsonDocument(QJsonObject{{"gateway", QJsonObject{{"port", m_port}, {"mode", "local"}}}}).toJson());
        QVERIFY(unpackCore(oldBundle, m_home->filePath(".npm-global")));

        // The resource folder outlives the test, so cleanup() removes this link again; otherwise
        // the next one could not be created.
        QFile::link(newBundle, m_resources.filePath("orvane-bundle.tar.gz"));
        QFile manifest(m_resources.filePath("orvane-core-version.json"));
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(R"({"version": 1, "orvaneVersion": "2026.7.2", "bundleName": "orvane-bundle.tar.gz"})");
        manifest.close();
        BundledResources::setDirectoryOverride(m_resources.path());

        m_executor = std::make_unique<CommandExecutor>();
        m_service = std::make_unique<OrvaneService>(m_executor.get());
        // Shortens the waits of the service without dropping them: 5 seconds become 200 ms, while
        // 0.05 seconds stay 50 ms.
        m_service->setSleeper([](double seconds) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(std::min(seconds, 0.2) * 1000)));
        });
        m_upgrade = std::make_unique<OrvaneCoreUpgradeCoordinator>(m_executor.get(), m_service.get());
        OrvaneCoreUpgradeCoordinator::Timings timings;
        timings.idleWindow = std::chrono::milliseconds(50);
        timings.readinessPollInterval = std::chrono::milliseconds(200);
        // With a poll each 200 ms this allows about 100 readiness probes, and the recovery grace
        // below about 5. Their sum has to stay well under the 90 seconds the tests wait.
        timings.readinessBudget = std::chrono::milliseconds(20'000);
        timings.recoveryGrace = std::chrono::milliseconds(1'000);
        timings.recoveryPollInterval = std::chrono::milliseconds(200);
        m_upgrade->setTimings(timings);
        m_upgrade->setUserDefaultsFile(defaultsFile());
    }

    void cleanup()
    {
        // Users go before what they point to: coordinator, service, executor.
        m_upgrade.reset();
        m_service.reset();
        m_executor.reset();
        // The gateway is a process of its own and would outlive the test. It has to be stopped
        // while the home it runs from still exists; the result is ignored, as it may not be
        // loaded.
        run(StandInCli::launchctlFolder() + "/launchctl", {"bootout", QStringLiteral("gui/%1/ai.orvane.gateway").arg(getuid())});
        BundledResources::clearDirectoryOverride();
        QFile::remove(m_resources.filePath("orvane-bundle.tar.gz"));
        qputenv("PATH", m_previousPath);
        m_home.reset();
    }

    void runningOldCoreIsUpgraded()
    {
        QVERIFY(startInstalledCore());
        QCOMPARE(runningVersion(), QString("2026.6.10"));

        wait(m_upgrade->ensureBundledCoreIsCurrent(false), 90000);
        QVERIFY2(m_upgrade->state() == OrvaneCoreUpgradePhase::upgraded("2026.7.2"), qPrintable(m_upgrade->log()));
        QCOMPARE(m_upgrade->progress(), 1.0);
        QCOMPARE(runningVersion(), QString("2026.7.2"));
        QVERIFY(gatewayAnswers(m_port));
        // A finished upgrade leaves nothing to recover from: no marker, no backup root and no
        // failure record.
        QVERIFY(!QFileInfo::exists(m_home->filePath(".orvane/core-upgrade-inflight.json")));
        QVERIFY(backupRoots().isEmpty());
        QVERIFY(!hasFailureMemory());
        // The service manager was reached through the inherited PATH.
        QVERIFY2(m_upgrade->log().contains("Held LaunchAgent down for the swap: ok")
                     || m_upgrade->log().contains("Held LaunchAgent down for the swap: already unloaded"),
                 qPrintable(m_upgrade->log()));
        QVERIFY(m_home->readFile(".orvane/core-upgrade.log").contains("Orvane core upgraded to 2026.7.2"));
    }

    void failingInstallRollsBackToTheServingOldCore()
    {
        QVERIFY(startInstalledCore());
        // Written after the old core was started, and naming only the new version, so the rollback
        // can install the old core again.
        writeHook("gateway-install.json", QJsonObject{{"failForVersions", QJsonArray{"2026.7.2"}}});

        wait(m_upgrade->ensureBundledCoreIsCurrent(false), 90000);
        QVERIFY2(m_upgrade->state().kind == OrvaneCoreUpgradePhase::Kind::RolledBack, qPrintable(m_upgrade->log()));
        // Progress stays where the install failed; the rollback does not move it.
        QCOMPARE(m_upgrade->progress(), 0.65);
        QVERIFY(m_upgrade->log().contains("Recorded upgrade failure #1 for 2026.7.2; auto-retry paused for 24h"));
        QVERIFY(m_upgrade->log().contains(QStringLiteral("Rolled-back gateway answered on port %1").arg(m_port)));
        QCOMPARE(runningVersion(), QString("2026.6.10"));
        QVERIFY(gatewayAnswers(m_port));
        QVERIFY(hasFailureMemory());
        QVERIFY(!QFileInfo::exists(m_home->filePath(".orvane/core-upgrade-inflight.json")));
    }

    void leftoverMarkerIsSettledByTheGateway_data()
    {
        QTest::addColumn<bool>("serving");
        QTest::newRow("gateway serves: cleared") << true;
        QTest::newRow("gateway silent: rolled back") << false;
    }

    void leftoverMarkerIsSettledByTheGateway()
    {
        QFETCH(bool, serving);
        // The swap happened: the old core sits in a backup root, the new one is live.
        const QString root = m_home->filePath(".orvane/core-upgrade-backups/orvane-2026-07-01T08-15-30Z");
        QVERIFY(QDir().mkpath(root));
        // The gateway is started before its files are moved away, so it goes on serving from the
        // running process. In the other row none was ever started.
        if (serving)
            QVERIFY(startInstalledCore());
        QVERIFY(QDir().rename(m_home->filePath(".npm-global/lib/node_modules/orvane"), root + "/orvane"));
        QVERIFY(QFile::rename(cli(), root + "/orvane-bin"));
        QVERIFY(unpackCore(newBundle, m_home->filePath(".npm-global")));
        const OrvaneCoreUpgradeInflightMarker marker{"2026.7.2", root, QDateTime::currentDateTimeUtc()};
        m_home->writeFile(".orvane/core-upgrade-inflight.json", marker.encode());
        // Only the recovery is looked at: without a manifest the check ends after it.
        QFile::remove(m_resources.filePath("orvane-core-version.json"));

        wait(m_upgrade->ensureBundledCoreIsCurrent(false), 90000);
        QVERIFY(!QFileInfo::exists(m_home->filePath(".orvane/core-upgrade-inflight.json")));
        // A serving gateway settles the marker without touching files, so the old core stays in
        // its backup root. A silent one has the old core put back and started, although none was
        // running before.
        if (serving) {
            QVERIFY2(m_upgrade->log().contains("Interrupted upgrade to 2026.7.2 is healthy after all; clearing marker"),
                     qPrintable(m_upgrade->log()));
            QVERIFY(!hasFailureMemory());
            QVERIFY(QFileInfo::exists(root + "/orvane"));
        } else {
            QVERIFY2(m_upgrade->log().contains("Rolling back the interrupted upgrade to 2026.7.2"), qPrintable(m_upgrade->log()));
            QVERIFY(hasFailureMemory());
            QCOMPARE(OrvaneRunningCoreLocator::version(m_home->filePath(".npm-global/lib/node_modules/orvane")),
                     QString("2026.6.10"));
            QVERIFY(gatewayAnswers(m_port));
        }
    }
};

QTEST_GUILESS_MAIN(tst_UpgradeEndToEnd)
#include "tst_UpgradeEndToEnd.moc"
