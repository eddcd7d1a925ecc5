#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// The gateway link as the user interface and the chat core see it.
struct GatewayConnectionState
{
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(int attempt MEMBER attempt CONSTANT)
    Q_PROPERTY(int maxAttempts MEMBER maxAttempts CONSTANT)

public:
    enum class Kind { disconnected, connecting, connected, reconnecting, recoveryExhausted };
    Q_ENUM(Kind)

    Kind kind = Kind::disconnected;
    // reconnecting: attempt n of maxAttempts; recoveryExhausted: attempts made (in `attempt`).
    int attempt = 0;
    int maxAttempts = 0;

    static GatewayConnectionState disconnected() { return {Kind::disconnected, 0, 0}; }
    static GatewayConnectionState connecting() { return {Kind::connecting, 0, 0}; }
    static GatewayConnectionState connected() { return {Kind::connected, 0, 0}; }
    static GatewayConnectionState reconnecting(int attempt, int maxAttempts) { return {Kind::reconnecting, attempt, maxAttempts}; }
    static GatewayConnectionState recoveryExhausted(int attempts) { return {Kind::recoveryExhausted, attempts, 0}; }

    bool operator==(const GatewayConnectionState &) const = default;
};

Q_DECLARE_METATYPE(GatewayConnectionState)

// Reconnection limits: attempts before giving up, the longest back-off and
// the longest wait for the hello after a socket opens (seconds).
struct GatewayReconnectPolicy
{
    int maximumAttempts = 5;
    double maximumDelay = 16;
    double handshakeTimeout = 30;

    bool operator==(const GatewayReconnectPolicy &) const = default;

    // Back-off before the attempt that follows `attemptsMade` attempts.
    double delayAfter(int attemptsMade) const;
};
