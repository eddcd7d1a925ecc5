/*
 * Assembles the connect request: deviceBlock signs a payload that includes the gateway's nonce,
 * and connectParams places the resulting block beside the client description, role, scopes and
 * token. The signed text and the request repeat several values, so both must be built from the
 * same ConnectInput and the same scope list, or the signature would not match what is sent.
 */
#include "GatewayHandshake.h"

#include "Core/Auth/DeviceIdentity.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>

namespace GatewayHandshake {

// Used both in the signed payload, joined by commas, and in the request as an array. The order is
// therefore part of what is signed.
const QStringList &operatorScopes()
{
    static const QStringList scopes = {QStringLiteral("operator.admin"), QStringLiteral("operator.write"),
                                       QStringLiteral("operator.approvals"), QStringLiteral("operator.pairing")};
    return scopes;
}

QString signedPayloadV3(const QString &deviceId, const QString &role, qint64 signedAtMs, const QString &gatewayToken,
                        const QString &nonce)
{
    // Order and number of fields are fixed, because the signature covers the exact text. The empty
    // last entry makes the payload end in a separator, and an empty token still keeps its place.
    return QStringList{QStringLiteral("v3"),
                       deviceId,
                       clientId,
                       clientMode,
                       role,
                       operatorScopes().join(QLatin1Char(',')),
                       QString::number(signedAtMs),
                       gatewayToken,
                       nonce,
                       clientPlatform,
                       QString()}
        .join(QLatin1Char('|'));
}

bool isUsableNonce(const std::optional<QString> &nonce)
{
    if (!nonce)
        return false;
    // An empty nonce, or one of only spaces and tabs, is refused. Other characters, line breaks
    // included, count as content.
    return std::any_of(nonce->cbegin(), nonce->cend(),
                       [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
}

// Returns nothing when the nonce is unusable, the signing fails or the public key cannot be read,
// so a partial block is never produced.
std::optional<QJsonObject> deviceBlock(const DeviceIdentity &identity, const ConnectInput &input)
{
    if (!isUsableNonce(input.nonce))
        return std::nullopt;
    // The role, time and nonce signed here must be the ones that go into the request; the time and
    // nonce are repeated in the block below.
    const QString payload = signedPayloadV3(identity.deviceId, input.role, input.signedAtMs, input.gatewayToken, *input.nonce);
    const auto signature = DeviceIdentityStore::sign(payload, identity);
    const auto publicKey = DeviceIdentityStore::rawPublicKeyBytes(identity.publicKeyPem);
    if (!signature || !publicKey)
        return std::nullopt;
    return QJsonObject{{QLatin1String("id"), identity.deviceId},
                       {QLatin1String("publicKey"), DeviceIdentityStore::base64Url(*publicKey)},
                       {QLatin1String("signature"), *signature},
                       {QLatin1String("signedAt"), input.signedAtMs},
                       {QLatin1String("nonce"), *input.nonce}};
}

QJsonObject connectParams(const ConnectInput &input, const std::optional<QJsonObject> &device)
{
    QJsonObject auth;
    // An empty token is left out, but the auth object itself is still sent.
    if (!input.gatewayToken.isEmpty())
        auth.insert(QLatin1String("token"), input.gatewayToken);
    QJsonObject params{
        {QLatin1String("minProtocol"), 3},
        {QLatin1String("maxProtocol"), 4},
        {QLatin1String("client"), QJsonObject{{QLatin1String("id"), clientId},
                                              {QLatin1String("version"), input.appVersion},
                                              {QLatin1String("platform"), clientPlatform},
                                              {QLatin1String("mode"), clientMode},
                                              {QLatin1String("instanceId"), input.instanceId}}},
        {QLatin1String("role"), input.role},
        {QLatin1String("scopes"), QJsonArray::fromStringList(operatorScopes())},
        {QLatin1String("caps"), QJsonArray{QStringLiteral("tool-events")}},
        {QLatin1String("auth"), auth},
        {QLatin1String("locale"), input.locale},
    };
    // Without a device block the key is absent and the rest of the request is unchanged.
    if (device)
        params.insert(QLatin1String("device"), *device);
    return params;
}

QString currentLocaleCode()
{
    const QString name = QLocale().name();
    // Keeps the part before the underscore: "de_DE" gives "de". Qt's neutral "C" locale names no
    // language, so it becomes "en".
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    if (language.isEmpty() || language == QLatin1String("C"))
        return QStringLiteral("en");
    return language;
}

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // Qt returns an empty version until the application sets one, and the request should still
    // carry a well-formed value.
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

} // namespace GatewayHandshake
