/*
 * Runs the installation wizard's view model in a home of its own, from the environment check to a
 * gateway that accepts a client. It then shows that a gateway of another home on the configured
 * port is refused. WizardHome builds the objects and wires them together, and both tests use it in
 * the same order: save a token to the config, start the gateway, then connect a GatewayClient with
 * that token. PATH belongs to the whole process, so each WizardHome changes it on construction and
 * puts it back on destruction.
 */
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Gateway/GatewayClient.h"
#include "Core/Gateway/GatewayTokenCheck.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"

#include "StandInCli.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <unistd.h>

namespace {
// Port 0 lets the system pick an unused port. The server closes when it goes out of scope, which
// leaves the number for the gateway to bind.
int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Stands in for the operations' pause and finishes at once, whatever duration it is given.
QCoro::Task<void> noPause(std::chrono::milliseconds)
{
    co_return;
}

// The wizard's real driver, installers and gateway controller in a fresh
// home, with the stand-in launchctl first on PATH.
struct WizardHome
{
    // Members are built in this order and destroyed in reverse, so the home outlives all that
    // works in it. The view model comes last because it holds pointers to the state, environment,
    // executor and service above it.
    TestHome home;
    QByteArray previousPath = qgetenv("PATH");
    int port;
    CommandExecutor executor;
    SystemEnvironment environment{&executor};
    OrvaneService service{&executor};
    InstallationState state;
    InstallationViewModel viewModel{&state, &environment, &executor, &service};

    // The default argument is evaluated on each call, so every WizardHome made without a port gets
    // a newly picked one. Passing a port puts the wizard on one that is already held.
    explicit WizardHome(int gatewayPort = freeLoopbackPort())
        : port(gatewayPort)
    {
        qputenv("PATH", StandInCli::launchctlFolder().toUtf8() + ':' + previousPath);
        // A setting of the user's own that the wizard must keep: the gateway's port.
        home.writeFile(".orvane/orvane.json", QStringLiteral("{\"gateway\": {\"port\": %1}}\n").arg(port).toUtf8());
        // The service gets the same port as the config file just written, so both name one
        // gateway.
        service.setPort(port);
        viewModel.nodeInstaller()->setVerificationPause(std::chrono::milliseconds(0));
        viewModel.nodeInstaller()->setTickerInterval(std::chrono::milliseconds(50));
        viewModel.orvaneInstaller()->setVerificationPause(std::chrono::milliseconds(0));
        viewModel.orvaneInstaller()->setTickerInterval(std::chrono::milliseconds(50));
        // This is a copy, so the replaced pause takes effect only once the copy is handed back
        // with setOperations.
        auto operations = viewModel.operations();
        operations.pause = &noPause;
        viewModel.setOperations(operations);
    }

    ~WizardHome()
    {
        QCoro::waitFor(service.runShellQuietly("launchctl bootout gui/$(id -u)/ai.orvane.gateway 2>&1 || true", 15));
        qputenv("PATH", previousPath);
    }

    QString diagnostics() const
    {
        return state.errorMessage().value_or("no error") + "\n--- node log\n" + viewModel.nodeInstaller()->installationLog()
            + "\n--- core log\n" + viewModel.orvaneInstaller()->installationLog() + "\n--- service\n"
            + service.logs().join('\n');
    }
};
}

class tst_InstallationWizardE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so a missing prerequisite skips the test instead of
    // failing it.
    void init()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        if (!QFileInfo::exists(BundledResources::filePath(BundledResources::coreBundleName)))
            QSKIP("the build made no core bundle");
    }

    void welcomeToCompletionBringsUpAGatewayThatAnswers()
    {
        WizardHome w;
        w.viewModel.startEnvironmentCheckFromWelcome();
        // The check is started without being awaited, so the event loop is run here until the
        // wizard leaves that step or reports an error.
        QTRY_VERIFY_WITH_TIMEOUT(w.state.currentStep() != InstallationStep::EnvironmentCheck || w.state.errorMessage(), 60000);

        QList<InstallationStep> visited;
        // Three steps are handled, so four rounds are enough. A step that never moves on ends the
        // loop at the limit, and the check after it then fails with the diagnostics.
        while (w.state.currentStep() != InstallationStep::Complete && !w.state.errorMessage() && visited.size() < 4) {
            visited.append(w.state.currentStep());
            switch (w.state.currentStep()) {
            case InstallationStep::NodeInstallation:
                QCoro::waitFor(w.viewModel.installNodeJS());
                break;
            case InstallationStep::OrvaneInstallation:
                QCoro::waitFor(w.viewModel.installOrvane());
                break;
            case InstallationStep::Configuration:
                // The token has to exist before it is saved. The same value is later compared with
                // the file and used by the client.
                w.viewModel.generateRandomToken();
                QCoro::waitFor(w.viewModel.saveTokenAndContinue());
                break;
            default:
                QFAIL("the wizard stopped on an unexpected step");
            }
        }
        QVERIFY2(w.state.currentStep() == InstallationStep::Complete, qPrintable(w.diagnostics()));
        // A fresh home has to pass through the core's installation. The Node step is not demanded
        // here.
        QVERIFY(visited.contains(InstallationStep::OrvaneInstallation));
        QVERIFY(w.state.configurationComplete());

        const QString configPath = w.home.filePath(".orvane/orvane.json");
        const QJsonObject gateway = QJsonDocument::fromJson(w.home.readFile(".orvane/orvane.json")).object().value("gateway").toObject();
        // The port was in the file before the token was saved, so this shows that saving adds to
        // the user's settings instead of replacing them.
        QCOMPARE(gateway.value("port").toInt(), w.port);
        QCOMPARE(gateway.value("auth").toObject().value("token").toString(), w.viewModel.gatewayAuthToken());
        // The mask keeps just the two read bits, so an empty result means neither the group nor
        // others can read the file that holds the token.
        QCOMPARE(QFile::permissions(configPath) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        QCoro::waitFor(w.viewModel.startGateway());
        QVERIFY2(w.viewModel.gatewayStarted(), qPrintable(w.viewModel.gatewayErrorText() + "\n" + w.diagnostics()));

        GatewayClient client(w.port, w.viewModel.gatewayAuthToken());
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 20000);
        client.disconnect();
    }

    // Another home's gateway, run by this same user, holds the port the user
    // configured, with a token of its own or none at all (it would take any
    // connect): the wizard must not call it running and says what holds the
    // port, the Status page's status says so too, and neither the token check
    // nor the client sends it a connect, so the app's device is never paired
    // into the other home.
    void aForeignGatewayOnThePortIsNotOurs_data()
    {
        QTest::addColumn<QString>("foreignToken");
        QTest::newRow("with a token of its own") << QStringLiteral("theirs");
        QTest::newRow("asking for no token") << QString();
    }

    void aForeignGatewayOnThePortIsNotOurs()
    {
        QFETCH(QString, foreignToken);
        TestHome otherHome;
        StandInGateway foreign(otherHome);
        foreign.setToken(foreignToken);
        // The other gateway must be up first, because the wizard's home is then configured with
        // its port.
        QVERIFY2(foreign.start(), foreign.output().constData());

        WizardHome w(foreign.port());
        // With the real token check in place, a connect sent by it would show up in the foreign
        // gateway's log, which is examined below.
        w.service.setTokenCheck([](int port, QString token) { return GatewayTokenCheck::acceptsToken(port, std::move(token)); });
        w.viewModel.generateRandomToken();
        QCoro::waitFor(w.viewModel.saveTokenAndContinue());
        QCOMPARE(QJsonDocument::fromJson(w.home.readFile(".orvane/orvane.json")).object().value("gateway").toObject().value("port").toInt(),
                 foreign.port());

        QCoro::waitFor(w.viewModel.startGateway());
        QVERIFY(!w.viewModel.gatewayStarted());
        const QString error = w.viewModel.gatewayErrorText();
        QVERIFY2(error.contains(QString::number(foreign.port())) && error.contains(QStringLiteral("another gateway")),
                 qPrintable(error + "\n" + w.diagnostics()));
        QVERIFY2(error.contains(QStringLiteral("pid %1").arg(foreign.pid())), qPrintable(error));
        QCOMPARE(w.service.status(), ServiceStatus::Error);
        QVERIFY(w.service.foreignGateway());

        // A separate status check must reach the same verdict with the same text as the failed
        // start.
        QCoro::waitFor(w.service.checkStatus());
        QCOMPARE(w.service.status(), ServiceStatus::Error);
        QCOMPARE(w.service.lastErrorText(), error);
        QVERIFY(w.service.logs().join('\n').contains(error));

        // The client has to refuse by itself, with its own error code, even though nobody told it
        // what the service found.
        GatewayClient client(foreign.port(), w.viewModel.gatewayAuthToken());
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.lastConnectError(), 10000);
        QCOMPARE(client.lastConnectError()->detailCode, std::optional<QString>("FOREIGN_GATEWAY"));
        QVERIFY(!client.isConnected());
        client.disconnect();

        // A connect it would have taken leaves a line in its log; none came.
        QVERIFY2(!foreign.output().contains("client connected"), foreign.output().constData());
        QVERIFY(!QFileInfo::exists(otherHome.filePath(".orvane/devices/paired.json")));

        // The row with a token ends here, since the wizard's random token is not the one that
        // gateway asks for.
        if (!foreignToken.isEmpty())
            return;
        // What the check prevents: a client told the listener is ours is taken in and paired there.
        GatewayClient fooled(foreign.port(), w.viewModel.gatewayAuthToken());
        // The reader reports a holder with this user's id and the wizard's HOME, so the foreign
        // listener passes for the wizard's own gateway.
        fooled.setListenerReader([home = w.home.path()](int) {
            return std::optional(PortHolder{::geteuid(), QString(), qint64(999999), "HOME=" + home.toLocal8Bit() + '\0'});
        });
        fooled.connect();
        QTRY_VERIFY_WITH_TIMEOUT(fooled.isConnected(), 10000);
        // This also proves that the log line and the pairing file do appear after a connect, so
        // their absence above means that none was sent.
        QTRY_VERIFY(foreign.output().contains("client connected"));
        QVERIFY(QFileInfo::exists(otherHome.filePath(".orvane/devices/paired.json")));
        fooled.disconnect();
    }
};

QTEST_GUILESS_MAIN(tst_InstallationWizardE2E)
#include "tst_InstallationWizardE2E.moc"
