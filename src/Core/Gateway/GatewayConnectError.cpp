/*
 * Builds connect errors from two sources, the gateway's rejection and the client's own refusal of
 * a handshake, in one shape so that both can be shown and compared alike. A separate check then
 * searches an error's detail code and message for signs of a device token problem.
 */
#include "GatewayConnectError.h"

#include <QCoreApplication>

#include <QJsonObject>

// Each field is read on its own and only accepted as a string. A numeric code such as 401 becomes
// "UNKNOWN" while a valid message beside it is kept. A value that is not an object yields both
// fallbacks and no detail code.
GatewayConnectError GatewayConnectError::parseConnectError(const QJsonValue &error)
{
    const QJsonObject object = error.toObject();
    const QJsonValue code = object.value(QLatin1String("code"));
    const QJsonValue message = object.value(QLatin1String("message"));
    const QJsonValue detailCode = object.value(QLatin1String("details")).toObject().value(QLatin1String("code"));
    GatewayConnectError parsed;
    parsed.code = code.isString() ? code.toString() : QStringLiteral("UNKNOWN");
    // Left unset when missing, so that no detail can be told from an empty one.
    if (detailCode.isString())
        parsed.detailCode = detailCode.toString();
    parsed.message = message.isString() ? message.toString() : QStringLiteral("Gateway rejected the connection");
    return parsed;
}

GatewayConnectError GatewayConnectError::refused(Refusal refusal)
{
    GatewayConnectError error;
    error.code = QStringLiteral("HANDSHAKE_REFUSED");
    // There is no default case, so compilers that check enum switches can warn when a new refusal
    // is not handled. Each message stays a literal inside translate, because Qt's extraction tool
    // collects texts from the source.
    switch (refusal) {
    case Refusal::challengeTooLarge:
        error.detailCode = QStringLiteral("CHALLENGE_TOO_LARGE");
        error.message = QCoreApplication::translate("GatewayConnectError",
                                                    "The gateway sent a challenge larger than the protocol allows.");
        break;
    case Refusal::tooManyChallenges:
        error.detailCode = QStringLiteral("TOO_MANY_CHALLENGES");
        error.message = QCoreApplication::translate("GatewayConnectError",
                                                    "The gateway kept sending challenges without accepting an answer.");
        break;
    case Refusal::rejectionTooLarge:
        error.detailCode = QStringLiteral("REJECTION_TOO_LARGE");
        error.message = QCoreApplication::translate("GatewayConnectError",
                                                    "The gateway refused the connection with a reply larger than the protocol allows.");
        break;
    case Refusal::foreignGateway:
        error.detailCode = QStringLiteral("FOREIGN_GATEWAY");
        error.message = QCoreApplication::translate("GatewayConnectError",
                                                    "The gateway on this port is not this app's own: it belongs to another user or another home.");
        break;
    }
    return error;
}

// Matches substrings without regard to case. A detail code of "AUTH_DEVICE_TOKEN_EXPIRED" is
// lowered and contains "device_token", so it counts; "device token" written with a space does not.
bool GatewayConnectError::isDeviceTokenAuthFailure(const GatewayConnectError &error)
{
    // The entries must be lower case, since they are compared with lowered text.
    static const char *const deviceTokenFailureSignals[] = {
        "device_token",   "device-token",   "token_revoked",  "token-revoked",         "token_mismatch",
        "token-mismatch", "scope_mismatch", "scope-mismatch", "device_token_mismatch",
    };
    // A missing detail becomes an empty string, which contains none of the signals, so the message
    // alone decides.
    const QString detail = error.detailCode.value_or(QString()).toLower();
    const QString message = error.message.toLower();
    for (const char *signal : deviceTokenFailureSignals) {
        if (detail.contains(QLatin1String(signal)) || message.contains(QLatin1String(signal)))
            return true;
    }
    return false;
}
