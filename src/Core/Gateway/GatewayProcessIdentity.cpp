/*
 * Decides whether a hello comes from the gateway process already seen. applyHello subtracts the
 * reported uptime from `now` and compares the resulting start time with the stored fingerprint; a
 * new epoch means the process is new or cannot be shown to be the same.
 */
#include "GatewayProcessIdentity.h"

#include <QLocale>

#include <cmath>

namespace {

std::optional<double> uptimeNumber(const QJsonValue &value)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Beyond what a date can hold, no start time can be estimated from it.
    if (!std::isfinite(number) || number < 0 || number > 9e15)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<double> GatewayProcessIdentity::parseUptimeMs(const std::optional<QJsonObject> &payload)
{
    if (!payload)
        return std::nullopt;
    const QJsonValue snapshot = payload->value(QLatin1String("snapshot"));
    // An uptimeMs present in the snapshot decides alone: if it is unusable, the top-level one is
    // not tried.
    if (snapshot.isObject() && snapshot.toObject().contains(QLatin1String("uptimeMs")))
        return uptimeNumber(snapshot.toObject().value(QLatin1String("uptimeMs")));
    return uptimeNumber(payload->value(QLatin1String("uptimeMs")));
}

GatewayProcessFingerprint GatewayProcessIdentity::applyHello(const std::optional<QJsonObject> &payload,
                                                             const QDateTime &now)
{
    const std::optional<double> uptimeMs = parseUptimeMs(payload);
    if (!uptimeMs) {
        // With no estimate kept, the next hello also starts a new epoch, whatever it reports.
        fingerprint = {fingerprint.epoch + 1, std::nullopt, false};
        return fingerprint;
    }
    const QDateTime estimate = now.addMSecs(-qint64(std::llround(*uptimeMs)));
    if (fingerprint.isKnown && fingerprint.startedAtEstimate) {
        const double apartSeconds = std::abs(double(fingerprint.startedAtEstimate->msecsTo(estimate))) / 1000.0;
        // Uptimes of 60 s at 12:01:00 and 298 s at 12:05:00 give starts of 12:00:00 and 12:00:02,
        // so the epoch stays. The first estimate is kept, so small shifts cannot add up unnoticed.
        if (apartSeconds <= sameProcessTolerance)
            return fingerprint;
    }
    fingerprint = {fingerprint.epoch + 1, estimate, true};
    return fingerprint;
}
