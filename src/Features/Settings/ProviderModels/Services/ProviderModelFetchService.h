#pragma once

#include "Shared/Models/PresetModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class QNetworkAccessManager;

// Asks an OpenAI-compatible provider which models it offers: one GET of its
// model list with the provider's key. Keeps no state; fetches share nothing.
class ProviderModelFetchService
{
public:
    static constexpr int timeoutMs = 60'000;

    struct FetchError
    {
        enum class Kind { requestFailed, invalidBaseURL, invalidResponse, noModels, transport };
        Kind kind = Kind::invalidResponse;
        int statusCode = 0;       // requestFailed
        QString transportMessage; // transport: the network layer's own text

        // Fixed English texts, as the providers' own answers are.
        QString localizedDescription() const;
        bool operator==(const FetchError &) const = default;
    };
    using Result = std::expected<QList<PresetModel>, FetchError>;

    // `network` is used for the request; none means one made for the call.
    explicit ProviderModelFetchService(QNetworkAccessManager *network = nullptr);

    // Base URL and key as typed; both are trimmed here.
    QCoro::Task<Result> fetchModels(QString baseURL, QString apiKey) const;

    // The model-list URL for a base URL, or none when it has no scheme or does not parse.
    static std::optional<QUrl> modelsUrl(const QString &baseURL);
    static Result parseModels(const QByteArray &body);

private:
    QNetworkAccessManager *m_network;
};
