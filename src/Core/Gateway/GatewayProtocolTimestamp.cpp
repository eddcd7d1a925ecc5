/*
 * Parses a JSON number or string into a UTC date-time, or gives nothing when it is neither or
 * makes no valid time. Numbers are scaled to milliseconds by their size; strings are trimmed and
 * go to fromIso, which checks the shape by pattern and the ranges by QDate and QTime.
 */
#include "GatewayProtocolTimestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace GatewayProtocolTimestamp {

namespace {

constexpr double maxMilliseconds = 9e15;

std::optional<QDateTime> fromIso(const QString &text)
{
    // Internet date-time: dashes, "T", colons, and "Z" or an offset with a colon.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks digits only, so February 30 or hour 25 is turned down here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 fractionMs = 0;
    // Rounding can give a full second: .9996 becomes 1000 ms, which addMSecs carries into the next
    // second.
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        fractionMs = qint64(std::llround(QStringView(fraction).toDouble() * 1000));
    int offsetSeconds = 0;
    if (const QString zone = match.captured(8); zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime utc(date, time, Qt::UTC);
    // Local time minus its offset is UTC: 12:00:00+02:00 has an offset of 7200 s and becomes
    // 10:00:00.
    return utc.addSecs(-offsetSeconds).addMSecs(fractionMs);
}

} // namespace

std::optional<QDateTime> date(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        // 1700000000 is below 1e11 and is taken as seconds, giving 1700000000000 ms; the absolute
        // value puts times before 1970 under the same rule.
        const double ms = std::abs(number) >= 1e11 ? number : number * 1000.0;
        // Beyond what a date can hold (about 285,000 years) nothing is meant.
        if (std::abs(ms) > maxMilliseconds)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
    }
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return fromIso(text);
}

} // namespace GatewayProtocolTimestamp
