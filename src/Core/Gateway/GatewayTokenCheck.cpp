#include "GatewayTokenCheck.h"

#include "GatewayClient.h"
#include "GatewayHandshake.h"
#include "GatewaySocket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include <deque>
#include <memory>

namespace GatewayTokenCheck {

namespace {

// What a gateway answers to a token it does not know.
bool isTokenRefusal(const QJsonObject &error)
{
    const QString detail = error.value(QLatin1String("details")).toObject().value(QLatin1String("code")).toString();
    return detail == QLatin1String("GATEWAY_TOKEN_INVALID") || detail == QLatin1String("GATEWAY_TOKEN_MISSING");
}

// A check's answer is small: a larger frame is not one.
constexpr qint64 largestFrameBytes = 1024 * 1024;

// The check resumes inside the socket's own signal: the socket goes once
// that signal has returned.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The verdict of one frame of the check: nothing while no answer came.
std::optional<bool> verdictOf(const QJsonObject &frame, const QString &requestId)
{
    if (frame.value(QLatin1String("type")) != QLatin1String("res") || frame.value(QLatin1String("id")) != requestId)
        return std::nullopt;
    const QJsonValue error = frame.value(QLatin1String("error"));
    return !(error.isObject() && isTokenRefusal(error.toObject()));
}

} // namespace

QCoro::Task<std::optional<bool>> acceptsToken(int port, QString token, std::chrono::milliseconds timeout,
                                              GatewayListenerCheck::Reader listenerReader)
{
    const std::unique_ptr<GatewaySocket, DeleteLater> socket(
        new GatewaySocket(QStringLiteral("http://127.0.0.1:%1").arg(port), largestFrameBytes));
    auto frames = std::make_shared<std::deque<QString>>();
    QObject::connect(socket.get(), &GatewaySocket::textMessageReceived, socket.get(),
                     [frames](const QString &text) { frames->push_back(text); });
    socket->open(QNetworkRequest(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port))));

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const QString requestId = GatewayClient::newRequestId();
    bool sent = false;
    while (true) {
        while (!frames->empty()) {
            const QJsonObject frame = QJsonDocument::fromJson(frames->front().toUtf8()).object();
            frames->pop_front();
            if (!sent && frame.value(QLatin1String("event")) == QLatin1String("connect.challenge")) {
                // Asked at the last moment: whoever holds the port now gets the token.
                const GatewayOwnership::Verdict owner = co_await GatewayListenerCheck::verdict(port, listenerReader);
                if (owner != GatewayOwnership::Verdict::ours) {
                    socket->close();
                    co_return false;
                }
                GatewayHandshake::ConnectInput input;
                input.gatewayToken = token;
                input.instanceId = GatewayClient::newRequestId();
                socket->sendTextMessage(QString::fromUtf8(
                    GatewayClient::requestFrame(requestId, QStringLiteral("connect"), GatewayHandshake::connectParams(input, std::nullopt))));
                sent = true;
            } else if (const std::optional<bool> verdict = verdictOf(frame, requestId)) {
                socket->close();
                co_return verdict;
            }
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            co_return std::nullopt;
        // A signal that fires twice before its queued delivery would resume an
        // awaiter that is gone; a per-wait timer as context drops such leftovers with it.
        QTimer wake;
        wake.setSingleShot(true);
        QObject::connect(socket.get(), &GatewaySocket::textMessageReceived, &wake, [&wake] { wake.start(0); });
        wake.start(remaining);
        co_await wake;
        if (frames->empty())
            co_return std::nullopt;
    }
}

} // namespace GatewayTokenCheck
