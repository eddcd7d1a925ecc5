/*
 * Asks a provider for its models with one HTTP GET and turns the answer into preset models. The
 * fetch builds the address with modelsUrl, sends the request, then sorts the outcome: a bad status
 * or a dead connection becomes an error, and anything else goes to parseModels. Failures travel as
 * the unexpected side of Result, which callers test before reading the list.
 */
#include "Features/Settings/ProviderModels/Services/ProviderModelFetchService.h"

#include "Platform/JsonFieldReaders.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

// Of each answer entry just the id is read, so name, input kinds and both token limits get fixed
// starting values here.
PresetModel fetchedModel(const QString &id)
{
    PresetModel model;
    model.id = id;
    model.name = id;
    model.input = {QStringLiteral("text")};
    model.contextWindow = 128000;
    model.maxTokens = 8192;
    return model;
}

// For the kinds that carry neither a status code nor a transport text.
ProviderModelFetchService::FetchError error(ProviderModelFetchService::FetchError::Kind kind)
{
    return {kind, 0, QString()};
}

} // namespace

QString ProviderModelFetchService::FetchError::localizedDescription() const
{
    switch (kind) {
    case Kind::requestFailed: return QStringLiteral("Provider returned HTTP %1.").arg(statusCode);
    case Kind::invalidBaseURL: return QStringLiteral("Invalid provider base URL.");
    case Kind::invalidResponse: return QStringLiteral("Provider did not return an OpenAI-compatible model list.");
    case Kind::noModels: return QStringLiteral("Provider returned no models.");
    case Kind::transport: return transportMessage;
    }
    // Each enumerator returns above; this line covers a value outside the enum.
    return QString();
}

ProviderModelFetchService::ProviderModelFetchService(QNetworkAccessManager *network)
    : m_network(network)
{
}

std::optional<QUrl> ProviderModelFetchService::modelsUrl(const QString &baseURL)
{
    // StrictMode rejects a malformed address, where the default mode would try to repair it.
    QUrl url(baseURL.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    if (path.endsWith(QLatin1String("/v1")))
        path += QLatin1String("/models");
    else if (!path.endsWith(QLatin1String("/v1/models")))
        path += QLatin1String("/v1/models");
    url.setPath(path);
    url = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

ProviderModelFetchService::Result ProviderModelFetchService::parseModels(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // object() of a failed parse is an empty object, so the lookup may run before the parse result
    // is tested.
    const auto data = JsonFieldReaders::objectList(document.object().value(QLatin1String("data")));
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !data)
        return std::unexpected(error(FetchError::Kind::invalidResponse));
    QList<PresetModel> models;
    for (const QJsonObject &entry : *data) {
        // An entry without a usable id is skipped and does not fail the whole list. Trimming
        // serves the blank test alone; the id is stored as received.
        const QJsonValue id = entry.value(QLatin1String("id"));
        if (id.isString() && !id.toString().trimmed().isEmpty())
            models.append(fetchedModel(id.toString()));
    }
    // Also reached when the list had entries but each of them was skipped.
    if (models.isEmpty())
        return std::unexpected(error(FetchError::Kind::noModels));
    return models;
}

QCoro::Task<ProviderModelFetchService::Result> ProviderModelFetchService::fetchModels(QString baseURL, QString apiKey) const
{
    const std::optional<QUrl> url = modelsUrl(baseURL);
    if (!url)
        co_return std::unexpected(error(FetchError::Kind::invalidBaseURL));
    QNetworkRequest request(*url);
    request.setTransferTimeout(timeoutMs);
    // The key goes to the provider's own origin only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // A blank key sends no Authorization header at all.
    if (const QString key = apiKey.trimmed(); !key.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + key.toUtf8());

    // Declared before the reply so that it is destroyed after it: the manager is the reply's
    // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
    std::unique_ptr<QNetworkAccessManager> ownNetwork;
    QNetworkAccessManager *network = m_network;
    if (!network) {
        ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = ownNetwork.get();
    }
    std::unique_ptr<QNetworkReply> reply(network->get(request));
    co_await reply.get();
    // The status is judged before the network error because Qt reports an HTTP 404 as an error
    // too; a transport failure is one where no status ever arrived.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return std::unexpected(FetchError{FetchError::Kind::requestFailed, status.toInt(), QString()});
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        co_return std::unexpected(FetchError{FetchError::Kind::transport, 0, reply->errorString()});
    co_return parseModels(reply->readAll());
}
