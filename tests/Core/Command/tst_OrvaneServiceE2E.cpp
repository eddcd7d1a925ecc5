#include "Core/Command/OrvaneService.h"

#include "StandInCli.h"
#include "TestHome.h"

#include <QTcpServer>
#include <QTest>

namespace {

int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// Drives start, status and stop against the stand-in core and launchctl.
class tst_OrvaneServiceE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startStatusStopOnAFreshHome();
};

void tst_OrvaneServiceE2E::startStatusStopOnAFreshHome()
{
    if (!StandInCli::isAvailable())
        QSKIP("the stand-in core is not installed in this checkout");
    TestHome home;
    StandInCli cli(home);
    const int port = freeLoopbackPort();
    home.writeFile(".orvane/orvane.json", QStringLiteral("{\"gateway\": {\"port\": %1}}\n").arg(port).toUtf8());

    OrvaneService service(nullptr);
    service.setPort(port);
    auto cleanup = qScopeGuard([&service] {
        QCoro::waitFor(service.runShellQuietly("launchctl bootout gui/$(id -u)/ai.orvane.gateway 2>&1 || true", 15));
    });

    const auto started = QCoro::waitFor(service.start());
    QVERIFY2(started.has_value(), qPrintable(started ? QString() : started.error().localizedDescription()
                                                       + "\n" + service.logs().join('\n')));
    QCOMPARE(service.status(), ServiceStatus::Running);
    QVERIFY(OrvaneService::isLaunchAgentInstalled());

    QCoro::waitFor(service.checkStatus());
    QCOMPARE(service.status(), ServiceStatus::Running);
    QCOMPARE(service.lastError(), std::nullopt);

    QCoro::waitFor(service.stop());
    QVERIFY2(service.status() == ServiceStatus::Stopped, qPrintable(service.logs().join('\n')));
    QCOMPARE(QCoro::waitFor(service.probeGatewayPort()), OrvaneService::PortState::Free);
}

QTEST_GUILESS_MAIN(tst_OrvaneServiceE2E)
#include "tst_OrvaneServiceE2E.moc"
