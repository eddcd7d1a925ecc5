/*
 * Converts dates by shifting between the Unix epoch and 2001, to the millisecond.
 */
#include "UpgradeRecordDate.h"

#include <QTimeZone>

#include <cmath>

namespace {
constexpr qint64 referenceEpochMs = 978'307'200'000; // 2001-01-01T00:00:00Z
}

namespace UpgradeRecordDate {

QJsonValue encode(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

std::optional<QDateTime> decode(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Rounded, not cut off, since fractions like 0.001 are inexact in binary; 1.5 gives 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

} // namespace UpgradeRecordDate
