/*
 * Turns the configured service address into request URLs and runs HTTP requests as coroutines over
 * one shared client. endpoint() reads the address afresh at each call and gives nothing when
 * isAllowedBaseUrl() refuses it. send() reports an HTTP answer or a transport failure in one
 * Reply, and sendCounted() wraps it to keep a caller's count of open requests.
 */
#include "Core/Auth/AccountApi.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoroNetworkReply>
#include <QSettings>
#include <QPointer>

namespace {

QUrl configuredBaseUrl()
{
    const QByteArray fromEnvironment = qgetenv(AccountApi::environmentVariable);
    if (!fromEnvironment.isEmpty())
        return QUrl(QString::fromUtf8(fromEnvironment).trimmed());
    // A blank setting counts as unset, so the default address still applies.
    const QVariant fromSettings = QSettings().value(QLatin1String(AccountApi::settingKey));
    if (fromSettings.isValid() && !fromSettings.toString().trimmed().isEmpty())
        return QUrl(fromSettings.toString().trimmed());
    return AccountApi::defaultBaseUrl();
}

bool isLoopbackHost(const QString &host)
{
    // Matched as text, because QHostAddress parses numeric addresses only and does not look names
    // up.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QUrl AccountApi::defaultBaseUrl()
{
    // The stand-in service's own port, so a development build signs in without setup.
    return QUrl(QStringLiteral("http://127.0.0.1:18790"));
}

QUrl AccountApi::baseUrl()
{
    return configuredBaseUrl();
}

bool AccountApi::isAllowedBaseUrl(const QUrl &url)
{
    // An address that carries a user name or password is refused, even under https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

std::optional<QUrl> AccountApi::endpoint(const QString &path, const QUrlQuery &query)
{
    const QUrl base = baseUrl();
    if (!isAllowedBaseUrl(base))
        return std::nullopt;
    QUrl url = base;
    QString basePath = base.path();
    // A base path of "/v1/" and the path "/api/auth/refresh" give "/v1/api/auth/refresh"; without
    // the chop the slash would double.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(query);
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QNetworkAccessManager *AccountApi::network()
{
    // The account work runs on the main thread; the client ends with the application.
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = new QNetworkAccessManager(QCoreApplication::instance());
    return client;
}

QCoro::Task<AccountApi::Reply> AccountApi::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                                QPointer<QNetworkReply> *inFlight)
{
    // deleteLater(), because the coroutine can resume inside the reply's own finished signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network()->sendCustomRequest(request, verb, body), [](QNetworkReply *r) { r->deleteLater(); });
    if (inFlight)
        *inFlight = reply.get();
    co_await reply.get();
    Reply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 or 500 has a status and is therefore an answer with a body; without a status the
    // result keeps -1 and carries the error text.
    if (status.isValid()) {
        result.status = status.toInt();
        result.body = reply->readAll();
    } else {
        result.errorString = reply->errorString();
    }
    co_return result;
}

QCoro::Task<AccountApi::Reply> AccountApi::sendCounted(QObject *owner, int &pending, QNetworkRequest request,
                                                       QByteArray verb, QByteArray body, QPointer<QNetworkReply> *inFlight)
{
    // The counter lives inside the owner, so after the wait it may be touched only while the owner
    // still exists.
    const QPointer<QObject> alive(owner);
    ++pending;
    Reply reply = co_await send(std::move(request), std::move(verb), std::move(body), inFlight);
    if (alive)
        --pending;
    co_return reply;
}
