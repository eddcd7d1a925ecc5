#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <optional>

// The gateway process generation as this client sees it.
struct GatewayProcessFingerprint
{
    quint64 epoch = 0;
    std::optional<QDateTime> startedAtEstimate;
    bool isKnown = false;

    bool operator==(const GatewayProcessFingerprint &) const = default;
};

// Tells a restarted gateway from the same one reconnected, by the start time
// estimated from the uptime that every hello reports.
struct GatewayProcessIdentity
{
    // Estimates within this many seconds belong to the same process.
    static constexpr double sameProcessTolerance = 5.0;

    GatewayProcessFingerprint fingerprint;

    GatewayProcessFingerprint applyHello(const std::optional<QJsonObject> &payload, const QDateTime &now);
    static std::optional<double> parseUptimeMs(const std::optional<QJsonObject> &payload);
};
