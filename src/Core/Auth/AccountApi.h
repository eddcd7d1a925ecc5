#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QCoroTask>
#include <optional>

class QNetworkAccessManager;
class QObject;
class QNetworkReply;
class QNetworkRequest;

// Where the hosted account API lives and the one HTTP client its requests
// share. The base URL is the user setting "hostedServiceURL", overridden by
// $ZORVATH_HOSTED_SERVICE_URL; only https, or http to a loopback address, is
// accepted so tokens never travel in the clear.
class AccountApi
{
public:
    static constexpr const char *environmentVariable = "ZORVATH_HOSTED_SERVICE_URL";
    static constexpr const char *settingKey = "hostedServiceURL";

    static QUrl defaultBaseUrl();
    static QUrl baseUrl();
    static bool isAllowedBaseUrl(const QUrl &url);

    // Base URL + path (+ query), or nothing when the base URL is unusable.
    static std::optional<QUrl> endpoint(const QString &path, const QUrlQuery &query = {});

    static QNetworkAccessManager *network();

    // What came back: `status` is -1 when no HTTP answer arrived, and then
    // `errorString` says why (no connection, time-out, cancelled).
    struct Reply
    {
        int status = -1;
        QByteArray body;
        QString errorString;

        bool isHttp() const { return status != -1; }
    };

    // Sends one request through the shared client and waits for its end.
    // `inFlight`, when given, points at the reply while it runs (to abort it).
    static QCoro::Task<Reply> send(QNetworkRequest request, QByteArray verb, QByteArray body = {},
                                   QPointer<QNetworkReply> *inFlight = nullptr);
    // As send(), and counts the request in `pending`, a member of `owner`,
    // until its answer is back.
    static QCoro::Task<Reply> sendCounted(QObject *owner, int &pending, QNetworkRequest request, QByteArray verb,
                                          QByteArray body = {}, QPointer<QNetworkReply> *inFlight = nullptr);
};
