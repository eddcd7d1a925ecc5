#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct DeviceIdentity;

// The `connect` request that answers the gateway's challenge.
namespace GatewayHandshake {

inline const QString clientId = QStringLiteral("orvane-macos");
inline const QString clientMode = QStringLiteral("ui");
inline const QString clientPlatform = QStringLiteral("darwin");
inline const QString operatorRole = QStringLiteral("operator");
const QStringList &operatorScopes();

struct ConnectInput
{
    QString role = operatorRole;
    QString gatewayToken;
    // The challenge nonce; absent or blank means no device block.
    std::optional<QString> nonce;
    QString locale = QStringLiteral("en");
    QString appVersion = QStringLiteral("0.0.0");
    QString instanceId;
    qint64 signedAtMs = 0;
};

// The eleven "|"-joined fields the device signs.
QString signedPayloadV3(const QString &deviceId, const QString &role, qint64 signedAtMs, const QString &gatewayToken,
                        const QString &nonce);

// Whether a challenge nonce can be signed: non-empty after trimming spaces and tabs.
bool isUsableNonce(const std::optional<QString> &nonce);

// The device block, or nothing when the identity cannot sign.
std::optional<QJsonObject> deviceBlock(const DeviceIdentity &identity, const ConnectInput &input);

QJsonObject connectParams(const ConnectInput &input, const std::optional<QJsonObject> &device);

// Language code of the current locale ("en" when it has none) and the app's version.
QString currentLocaleCode();
QString applicationVersion();

} // namespace GatewayHandshake
