#include "StandInGateway.h"

#include "TestHome.h"
#include "TestOwnedProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

namespace {

int freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe closes on return, which frees the port for the gateway to bind.
    return probe.serverPort();
}

} // namespace

StandInGateway::StandInGateway(const TestHome &home)
    : m_home(home)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithThisTest(m_process);
}

StandInGateway::~StandInGateway()
{
    stop();
}

void StandInGateway::writeConfig() const
{
    const QString relative = QStringLiteral(".orvane/orvane.json");
    // Read, changed and written back, so other settings in the file survive. Text that is no JSON
    // object counts as an empty config.
    QJsonObject config = QJsonDocument::fromJson(m_home.readFile(relative)).object();
    QJsonObject gateway = config.value(QStringLiteral("gateway")).toObject();
    gateway.insert(QStringLiteral("port"), m_port);
    // Without a token, any auth entry already in the file stays as it is.
    if (!m_token.isEmpty())
        gateway.insert(QStringLiteral("auth"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("token")},
                                                            {QStringLiteral("token"), m_token}});
    config.insert(QStringLiteral("gateway"), gateway);
    m_home.writeFile(relative, QJsonDocument(config).toJson());
}

void StandInGateway::writeHooks(const QJsonObject &hooks) const
{
    m_home.writeFile(QStringLiteral(".orvane/standin/gateway.json"), QJsonDocument(hooks).toJson());
}

bool StandInGateway::start(int timeoutMs)
{
    // A process already under way is not checked for health again.
    if (m_process.state() != QProcess::NotRunning)
        return true;
    // Kept across stop() and restart(), so clients can reconnect at the same address.
    if (m_port == 0)
        m_port = freeLoopbackPort();
    writeConfig();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    // A value inherited from the tester's environment must not reach the child.
    environment.remove(QStringLiteral("ORVANE_CONFIG_PATH"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_home.path());
    m_process.start(QStringLiteral("node"), {QStringLiteral(ZORVATH_SOURCE_DIR "/tools/orvane-core/orvane.mjs"),
                                             QStringLiteral("gateway"), QStringLiteral("run"), QStringLiteral("--port"),
                                             QString::number(m_port)});
    if (!m_process.waitForStarted(5000))
        return false;
    return waitForHealth(timeoutMs);
}

bool StandInGateway::waitForHealth(int timeoutMs)
{
    QNetworkAccessManager network;
    const QDeadlineTimer deadline(timeoutMs);
    // Gives up early when the process exits, instead of using up the whole time-out.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(m_port))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Limits one attempt to a second, as a paused gateway may accept a connection and never
        // reply. The last attempt can therefore run past the deadline.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop may have ended through the timer, and an unfinished reply reports no error
        // either.
        const bool healthy = reply->isFinished() && reply->error() == QNetworkReply::NoError;
        reply->abort();
        reply->deleteLater();
        if (healthy)
            return true;
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

void StandInGateway::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A process halted by SIGSTOP does not act on SIGTERM until it continues, so without this the
    // wait below would run out.
    resume();
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // Collected here so that output() covers earlier runs too.
    m_output += m_process.readAll();
}

bool StandInGateway::restart()
{
    stop();
    return start();
}

void StandInGateway::pause()
{
    // SIGSTOP cannot be caught or ignored. The sockets stay open while nothing answers, so clients
    // see silence rather than a closed link.
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void StandInGateway::resume()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

QByteArray StandInGateway::output()
{
    // readAll() empties the process's buffer, so the text is added to what was read before.
    m_output += m_process.readAll();
    return m_output;
}
