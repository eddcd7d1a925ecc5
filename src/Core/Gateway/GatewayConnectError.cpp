#include "GatewayConnectError.h"

#include <QJsonObject>

GatewayConnectError GatewayConnectError::parseConnectError(const QJsonValue &error)
{
    const QJsonObject object = error.toObject();
    const QJsonValue code = object.value(QLatin1String("code"));
    const QJsonValue message = object.value(QLatin1String("message"));
    const QJsonValue detailCode = object.value(QLatin1String("details")).toObject().value(QLatin1String("code"));
    GatewayConnectError parsed;
    parsed.code = code.isString() ? code.toString() : QStringLiteral("UNKNOWN");
    if (detailCode.isString())
        parsed.detailCode = detailCode.toString();
    parsed.message = message.isString() ? message.toString() : QStringLiteral("Gateway rejected the connection");
    return parsed;
}

bool GatewayConnectError::isDeviceTokenAuthFailure(const GatewayConnectError &error)
{
    static const char *const deviceTokenFailureSignals[] = {
        "device_token",   "device-token",   "token_revoked",  "token-revoked",         "token_mismatch",
        "token-mismatch", "scope_mismatch", "scope-mismatch", "device_token_mismatch",
    };
    const QString detail = error.detailCode.value_or(QString()).toLower();
    const QString message = error.message.toLower();
    for (const char *signal : deviceTokenFailureSignals) {
        if (detail.contains(QLatin1String(signal)) || message.contains(QLatin1String(signal)))
            return true;
    }
    return false;
}
