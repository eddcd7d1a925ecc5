#include "Core/Command/OrvaneService.h"

#include "StandInCli.h"
#include "TestHome.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>

namespace {

// Lets the system choose a port and releases it on return, so that the gateway can bind it
// afterwards.
int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A fresh home with the stand-in core installed, its gateway on a free port.
struct StandInHome
{
    TestHome home;
    StandInCli cli{home};
    int port = freeLoopbackPort();
    OrvaneService service{nullptr};

    StandInHome()
    {
        // The port is set both in the config file and in the service. The two must agree, or the
        // service would look for the gateway on a port other than the configured one.
        home.writeFile(".orvane/orvane.json", QStringLiteral("{\"gateway\": {\"port\": %1}}\n").arg(port).toUtf8());
        service.setPort(port);
    }
    ~StandInHome()
    {
        // Removes the launch job even when a test ends early, so no gateway stays behind. This
        // runs before the members are destroyed, while the home and the service still exist. The
        // "|| true" covers a job that is already gone.
        QCoro::waitFor(service.runShellQuietly("launchctl bootout gui/$(id -u)/ai.orvane.gateway 2>&1 || true", 15));
    }

    QString diagnostics() const { return service.logs().join('\n'); }
};

} // namespace

// Drives the service against the stand-in core and launchctl.
class tst_OrvaneServiceE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startStatusStopOnAFreshHome();
    void safeRepairRestartsIntoANewProcess();
    void forceRepairBringsTheGatewayBack();
    void uptimeAfterAnAppRestartIsTheGatewaysOwn();
};

// Qt Test calls this before each test function, and a skip here also skips the test that would
// follow.
void tst_OrvaneServiceE2E::init()
{
    if (!StandInCli::isAvailable())
        QSKIP("the stand-in core is not installed in this checkout");
}

void tst_OrvaneServiceE2E::startStatusStopOnAFreshHome()
{
    StandInHome h;
    const auto started = QCoro::waitFor(h.service.start());
    QVERIFY2(started.has_value(), qPrintable(h.diagnostics()));
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QVERIFY(OrvaneService::isLaunchAgentInstalled());

    QCoro::waitFor(h.service.checkStatus());
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QCOMPARE(h.service.lastError(), std::nullopt);

    QCoro::waitFor(h.service.stop());
    QVERIFY2(h.service.status() == ServiceStatus::Stopped, qPrintable(h.diagnostics()));
    // Status alone could be out of date, so the port itself is probed as well.
    QCOMPARE(QCoro::waitFor(h.service.probeGatewayPort()), OrvaneService::PortState::Free);
}

void tst_OrvaneServiceE2E::safeRepairRestartsIntoANewProcess()
{
    StandInHome h;
    QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.diagnostics()));
    const std::optional<QString> before = QCoro::waitFor(h.service.gatewayListenerPID());
    QVERIFY(before.has_value());

    const SafeGatewayRepairOutcome outcome = QCoro::waitFor(h.service.safeRepairGateway());
    // The repair must report a scheduled restart; the process ids before and after then show that
    // it really took place.
    QVERIFY2(outcome == SafeGatewayRepairOutcome::scheduled(false), qPrintable(h.diagnostics()));
    const std::optional<QString> after = QCoro::waitFor(h.service.gatewayListenerPID());
    // A different listener means a new process, not the old one still running.
    QVERIFY(after.has_value() && *after != *before);
    QCOMPARE(h.service.status(), ServiceStatus::Running);
}

void tst_OrvaneServiceE2E::forceRepairBringsTheGatewayBack()
{
    StandInHome h;
    QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.diagnostics()));
    const std::optional<QString> before = QCoro::waitFor(h.service.gatewayListenerPID());
    // An editor saved the file with a byte-order mark while the gateway ran.
    h.home.writeFile(".orvane/orvane.json", "\xEF\xBB\xBF" + h.home.readFile(".orvane/orvane.json"));

    const ForceRepairReport report = QCoro::waitFor(h.service.forceRepairGateway());
    QVERIFY2(report.success, qPrintable(report.steps().join('\n') + '\n' + h.diagnostics()));
    // The mark is stripped first, so the config then counts as valid and is kept. The running
    // gateway is killed before the restart, which is why the listener's process id must change.
    QCOMPARE(report.keys(), (QStringList{"repair.step.configBOMStripped", "repair.step.configOK",
                                         "repair.step.dmScopeRepaired", "repair.step.deferralRepaired",
                                         "repair.step.processesKilled", "repair.step.restarted"}));
    QVERIFY(!h.home.readFile(".orvane/orvane.json").startsWith("\xEF\xBB\xBF"));
    const std::optional<QString> after = QCoro::waitFor(h.service.gatewayListenerPID());
    QVERIFY(after.has_value() && after != before);
    QCoro::waitFor(h.service.checkStatus());
    QCOMPARE(h.service.status(), ServiceStatus::Running);
}

// A restarted app shows how long the gateway has run, not how long it has
// been watching it.
void tst_OrvaneServiceE2E::uptimeAfterAnAppRestartIsTheGatewaysOwn()
{
    StandInHome h;
    QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.diagnostics()));

    QNetworkAccessManager network;
    // Keeps a proxy configured on the machine from receiving the loopback request.
    network.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(h.port)))));
    QTRY_VERIFY(reply->isFinished());
    // The gateway's own figure, taken before the second service looks, is the lower bound for the
    // check below.
    const std::optional<double> reported = OrvaneService::healthUptimeSeconds(reply->readAll());
    QVERIFY(reported && *reported > 0);

    // Stands for the app after a restart: this object never started the gateway and has to learn
    // the uptime from it.
    OrvaneService restarted(nullptr);
    restarted.setPort(h.port);
    QCoro::waitFor(restarted.checkStatus());
    QCOMPARE(restarted.status(), ServiceStatus::Running);
    // A count that began with checkStatus() would start near zero and fall short of the figure
    // read earlier.
    QVERIFY2(restarted.uptime() >= *reported, qPrintable(QString::number(restarted.uptime())));

    // A stop ends the count.
    QCoro::waitFor(restarted.stop());
    QCOMPARE(restarted.uptime(), 0.0);
}

QTEST_GUILESS_MAIN(tst_OrvaneServiceE2E)
#include "tst_OrvaneServiceE2E.moc"
