/*
 * Fetches provider model lists over real HTTP from small servers on the loopback address and
 * checks both sides: the result the caller gets and the request the server received. CannedServer
 * sends one prepared response to each request and records the request head. A test sets that
 * response before it starts the fetch, because the server reads it at the moment it answers. The
 * URL rules are checked without a server, through modelsUrl().
 */
#include "Features/Settings/ProviderModels/Services/ProviderModelFetchService.h"
#include "PendingEvents.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers every request with one canned HTTP response and keeps what it was sent.
class CannedServer : public QTcpServer
{
public:
    QByteArray response;
    QList<QByteArray> requests;

    CannedServer()
    {
        // No port is given, so the system picks a free one, and base() asks for it afterwards.
        // Test runs side by side don't collide.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // TCP may deliver a request in pieces, so what has arrived is collected per
                    // socket until the head is complete.
                    QByteArray &buffer = m_buffers[socket];
                    buffer += socket->readAll();
                    // A blank line ends the request head. The requests here are GETs without a
                    // body, so nothing more has to be waited for.
                    if (!buffer.contains("\r\n\r\n"))
                        return;
                    requests.append(buffer);
                    socket->write(response);
                    // Closes only after the bytes just written have gone out, so the response
                    // isn't cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString base(const QString &path = u"/v1"_s) const { return u"http://127.0.0.1:%1%2"_s.arg(serverPort()).arg(path); }

    // Each extra header must bring its own line end, since the blank line that closes the head
    // follows directly. Content-Length is counted from the body in bytes.
    static QByteArray answer(int status, const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Keeps order and duplicates, which the answers() table compares exactly.
QStringList ids(const QList<PresetModel> &models)
{
    QStringList result;
    for (const PresetModel &model : models)
        result.append(model.id);
    return result;
}

} // namespace

class tst_ProviderModelFetchService : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

private Q_SLOTS:
    // The rule in the table: one trailing slash is dropped, then a path ending in /models stays as
    // it is, one ending in /v1 gets /models, and anything else gets /v1/models.
    void requestPaths_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("no path") << u"https://api.example.com"_s << u"https://api.example.com/v1/models"_s;
        QTest::newRow("slash") << u"https://api.example.com/"_s << u"https://api.example.com/v1/models"_s;
        QTest::newRow("v1") << u"https://api.example.com/v1"_s << u"https://api.example.com/v1/models"_s;
        QTest::newRow("v1 slash") << u"https://api.example.com/v1/"_s << u"https://api.example.com/v1/models"_s;
        QTest::newRow("api v1") << u"https://x.io/api/v1"_s << u"https://x.io/api/v1/models"_s;
        QTest::newRow("models") << u"https://x.io/v1/models/"_s << u"https://x.io/v1/models"_s;
        QTest::newRow("other path") << u"https://x.io/openai"_s << u"https://x.io/openai/v1/models"_s;
        // Only /v1 itself counts as a version, and the match is case-sensitive, so /v2 and /V1 are
        // treated like any other path.
        QTest::newRow("v2") << u"https://x.io/v2"_s << u"https://x.io/v2/v1/models"_s;
        QTest::newRow("capital V1") << u"https://x.io/V1"_s << u"https://x.io/V1/v1/models"_s;
        // Just one slash is removed: /a// becomes /a/, and adding /v1/models gives /a//v1/models.
        QTest::newRow("two slashes") << u"https://x.io/a//"_s << u"https://x.io/a//v1/models"_s;
        QTest::newRow("query, fragment, port, blanks") << u" \nhttp://127.0.0.1:8080/v1?x=1#top \n"_s
                                                       << u"http://127.0.0.1:8080/v1/models"_s;
    }

    void requestPaths()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        // A rejected base URL turns into an empty text, which matches none of the rows.
        QCOMPARE(ProviderModelFetchService::modelsUrl(base).value_or(QUrl()).toString(), url);
    }

    void invalidBaseUrls()
    {
        // Empty, without a scheme, and blank once trimmed: none of them yields a URL to ask, so
        // the error comes without a server being set up.
        for (const QString &base : {QString(), u"api.example.com/v1"_s, u"  "_s}) {
            // The temporary service lives to the end of the full expression, and therefore until
            // waitFor() has returned.
            const auto result = QCoro::waitFor(ProviderModelFetchService(&m_network).fetchModels(base, u"k"_s));
            QCOMPARE(result.error().localizedDescription(), u"Invalid provider base URL."_s);
        }
    }

    // An empty failure text marks a row that must succeed; otherwise it is the exact message
    // expected.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QString>("failure");
        const auto ok = [](const QByteArray &body) { return CannedServer::answer(200, body); };
        // Of six entries three remain: the blank id, the number and the missing id are skipped,
        // while " spaced " is kept untrimmed and the repeated "a" stays twice.
        QTest::newRow("models, blank and non-string ids skipped")
            << ok(R"({"data":[{"id":" spaced "},{"id":"   "},{"id":7},{"name":"x"},{"id":"a"},{"id":"a"}]})")
            << QStringList{u" spaced "_s, u"a"_s, u"a"_s} << QString();
        QTest::newRow("401") << CannedServer::answer(401, "{}") << QStringList() << u"Provider returned HTTP 401."_s;
        QTest::newRow("500") << CannedServer::answer(500, "oops") << QStringList() << u"Provider returned HTTP 500."_s;
        QTest::newRow("bad JSON") << ok("{nope") << QStringList()
                                  << u"Provider did not return an OpenAI-compatible model list."_s;
        QTest::newRow("top-level list") << ok(R"([{"id":"a"}])") << QStringList()
                                        << u"Provider did not return an OpenAI-compatible model list."_s;
        // An entry that isn't an object spoils the whole list, unlike an object with an unusable
        // id, which is merely skipped.
        QTest::newRow("mixed data") << ok(R"({"data":[{"id":"a"},"b"]})") << QStringList()
                                    << u"Provider did not return an OpenAI-compatible model list."_s;
        QTest::newRow("empty list") << ok(R"({"data":[]})") << QStringList() << u"Provider returned no models."_s;
        // The entry is well-formed but gets skipped, and a list left empty that way gives the same
        // message as one sent empty.
        QTest::newRow("only blank ids") << ok(R"({"data":[{"id":" "}]})") << QStringList()
                                        << u"Provider returned no models."_s;
    }

    void answers()
    {
        QFETCH(QByteArray, response);
        QFETCH(QStringList, models);
        QFETCH(QString, failure);
        CannedServer server;
        server.response = response;
        const auto result =
            QCoro::waitFor(ProviderModelFetchService(&m_network).fetchModels(server.base(), u" sk-123\n"_s));
        if (failure.isEmpty()) {
            QVERIFY(result.has_value());
            QCOMPARE(ids(*result), models);
            // The response carries only ids, so the name is taken from the id, and the limits and
            // input kinds below are the service's defaults.
            QCOMPARE(result->first().name, result->first().id);
            QCOMPARE(result->first().contextWindow, 128000);
            QCOMPARE(result->first().maxTokens, 8192);
            QCOMPARE(result->first().input, QStringList{u"text"_s});
        } else {
            QVERIFY(!result.has_value());
            QCOMPARE(result.error().localizedDescription(), failure);
        }
        // Exactly one request in failing rows too: an HTTP error or a bad body is not retried.
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests.first().startsWith("GET /v1/models HTTP/1.1\r\n"));
        // The key was passed as " sk-123\n". Matching the line ends on both sides shows that it
        // was trimmed and that nothing else stands on the header line.
        QVERIFY(server.requests.first().contains("\r\nAuthorization: Bearer sk-123\r\n"));
    }

    void blankKeySendsNoAuthorization()
    {
        CannedServer server;
        server.response = CannedServer::answer(200, R"({"data":[{"id":"a"}]})");
        QVERIFY(QCoro::waitFor(ProviderModelFetchService(&m_network).fetchModels(server.base(), u"  "_s)).has_value());
        // A key that is blank once trimmed leaves the header out altogether, rather than sending
        // "Bearer" with nothing behind it.
        QVERIFY(!server.requests.first().contains("Authorization"));
    }

    // The key never follows a redirect to another origin.
    void crossOriginRedirectIsNotFollowed()
    {
        // Both servers listen on the same address, but the port is part of the origin, so this one
        // counts as foreign. It would answer with a valid list, so a followed redirect would show
        // up as a successful fetch.
        CannedServer elsewhere;
        elsewhere.response = CannedServer::answer(200, R"({"data":[{"id":"stolen"}]})");
        CannedServer server;
        server.response = CannedServer::answer(302, "", "Location: " + elsewhere.base(u"/v1/models"_s).toUtf8() + "\r\n");
        const auto result = QCoro::waitFor(ProviderModelFetchService(&m_network).fetchModels(server.base(), u"sk-1"_s));
        QVERIFY(!result.has_value());
        // A followed redirect would have been sent before the reply ended; let
        // any connection it made come in.
        PendingEvents::runChains();
        QVERIFY(elsewhere.requests.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ProviderModelFetchService)
#include "tst_ProviderModelFetchService.moc"
