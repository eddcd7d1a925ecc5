#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

// A rejected connect request, published as the client's `lastConnectError`.
struct GatewayConnectError
{
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)

public:
    QString code;
    std::optional<QString> detailCode;
    QString message;

    bool operator==(const GatewayConnectError &) const = default;

    // The `error` value of the rejection; anything but an object reads as {}.
    static GatewayConnectError parseConnectError(const QJsonValue &error);
    // What the client refused of the handshake itself: code
    // "HANDSHAKE_REFUSED" with one of the details below.
    // `foreignGateway`: the listener on the port is another user's or runs
    // another home's core, so it is sent neither the token nor the device.
    enum class Refusal { challengeTooLarge, tooManyChallenges, rejectionTooLarge, foreignGateway };
    static GatewayConnectError refused(Refusal refusal);
    // Whether the rejection concerns the stored device token (its code is not examined).
    static bool isDeviceTokenAuthFailure(const GatewayConnectError &error);
};

Q_DECLARE_METATYPE(GatewayConnectError)
