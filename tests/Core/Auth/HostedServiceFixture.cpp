/*
 * Starts the Node service as a child process, learns its address from what it prints, and puts
 * that address in the environment variable the app reads. The switches and the sign-in all go
 * through call(), which sends one request and blocks in a nested event loop until it is answered.
 * The destructor gives the variable its former value back and ends the process, so instances must
 * be destroyed in the reverse order of their creation.
 */
#include "HostedServiceFixture.h"

#include "TestOwnedProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

namespace {
constexpr const char *urlVariable = "ZORVATH_HOSTED_SERVICE_URL";
}

// The former value is taken before the body can overwrite the variable.
HostedServiceFixture::HostedServiceFixture() : m_previousUrl(qgetenv(urlVariable))
{
    m_process.setProgram(QStringLiteral("node"));
    m_process.setArguments({QStringLiteral(ZORVATH_SOURCE_DIR "/tools/hosted-service/server.mjs"), QStringLiteral("--port"),
                            QStringLiteral("0")});
    // Errors go to the test's own output, which leaves standard output for the address alone.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisTest(m_process);
    m_process.start();
    QByteArray output;
    const QDeadlineTimer deadline(15'000);
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    // One deadline of 15 seconds covers all reads together. The loop also ends early when the
    // process exits, as the wait then returns false.
    while (!deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_url = QUrl(match.captured(1));
            qputenv(urlVariable, m_url.toString().toUtf8());
            return;
        }
    }
    // The address stays empty and the variable unchanged, so isRunning() is what tells the test
    // about the failure.
    qWarning("hosted service did not start: %s", output.constData());
}

HostedServiceFixture::~HostedServiceFixture()
{
    // Null means the variable was not set at all; one that was set but empty gets its empty value
    // back.
    if (m_previousUrl.isNull())
        qunsetenv(urlVariable);
    else
        qputenv(urlVariable, m_previousUrl);
    m_process.terminate();
    if (!m_process.waitForFinished(5'000))
        m_process.kill();
}

// Timers and replies of the code under test keep running during the wait. The HTTP status is not
// looked at, and an answer that is not a JSON object comes back as an empty one.
QJsonObject HostedServiceFixture::call(const QByteArray &verb, const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(m_url.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

void HostedServiceFixture::reset()
{
    call("POST", QStringLiteral("/__dev/reset"));
}

void HostedServiceFixture::configure(const QJsonObject &patch)
{
    call("POST", QStringLiteral("/__dev/config"), patch);
}

QJsonObject HostedServiceFixture::state()
{
    return call("GET", QStringLiteral("/__dev/state"));
}

int HostedServiceFixture::requestCount(const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : state().value(QStringLiteral("requests")).toArray())
        if (request.toObject().value(QStringLiteral("path")).toString() == path)
            ++count;
    return count;
}

void HostedServiceFixture::approve(const QString &deviceCode)
{
    call("POST", QStringLiteral("/__dev/approve?code=") + deviceCode);
}

void HostedServiceFixture::expireTokens()
{
    call("POST", QStringLiteral("/__dev/expire-tokens"));
}

QJsonObject HostedServiceFixture::signIn()
{
    // This setting stays on after the call. A test that wants later sign-ins to wait has to
    // configure it again afterwards.
    configure({{QStringLiteral("autoApproveAfterMs"), 0}});
    const QJsonObject registered = call("POST", QStringLiteral("/api/auth/device-register"),
                                        {{QStringLiteral("client_id"), QStringLiteral("quorvex-macos")}});
    return call("GET", QStringLiteral("/api/auth/device-poll?device_code=") + registered.value(QStringLiteral("device_code")).toString());
}
