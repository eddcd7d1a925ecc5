/*
 * Splits a count of seconds into units by integer division and words each amount through a
 * string-table template. The integer functions clamp negative input to zero first. Two-unit
 * results pass through one more template, so the language decides how the parts are joined.
 */
#include "Localization/DurationFormat.h"

#include "Localization/I18n.h"

#include <cmath>

namespace {

QString unit(const char *key, const QVariant &amount)
{
    return I18n::format(QLatin1String(key), std::nullopt, {amount});
}

QString minutes(qint64 count) { return unit("common.duration.minutes", count); }
QString hours(qint64 count) { return unit("common.duration.hours", count); }

QString lessThanMinute() { return I18n::t(QStringLiteral("common.duration.lessThanMinute")); }

// Two units side by side, as the language joins them ("27h 5m", "27小时5分钟").
QString pair(const QString &larger, const QString &smaller)
{
    return I18n::format(QStringLiteral("common.duration.pair"), std::nullopt, {larger, smaller});
}

// A decimal in the chosen language's digits, without grouping.
QString decimal(double value, int decimals)
{
    QLocale locale = I18n::currentLocale();
    // Without this option English would write 1234.5 as "1,234.5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString DurationFormat::hoursMinutes(qint64 seconds)
{
    const qint64 whole = std::max<qint64>(seconds, 0);
    if (whole < 60)
        return lessThanMinute();
    if (whole < 3600)
        return minutes(whole / 60);
    // 97500 seconds give 27 hours, and the remaining 300 seconds give 5 minutes.
    return pair(hours(whole / 3600), minutes((whole % 3600) / 60));
}

QString DurationFormat::largestUnit(qint64 seconds)
{
    const qint64 whole = std::max<qint64>(seconds, 0);
    if (whole < 60)
        return lessThanMinute();
    if (whole < 3600)
        return minutes(whole / 60);
    if (whole < 86'400)
        return hours(whole / 3600);
    return unit("common.duration.days", whole / 86'400);
}

QString DurationFormat::minutesSeconds(qint64 seconds)
{
    const qint64 whole = std::max<qint64>(seconds, 0);
    if (whole < 3600) {
        const QString wholeMinutes = minutes(whole / 60);
        if (whole % 60 == 0)
            return wholeMinutes;
        // seconds() fills the same template with decimal text, so this amount is passed as text
        // too.
        return pair(wholeMinutes, unit("common.duration.seconds", QString::number(whole % 60)));
    }
    const double fractionalHours = double(whole) / 3600.0;
    // Whole multiples of 3600 divide exactly, so the comparison is reliable: 7200 gives 2 hours,
    // while 5400 goes on as 1.5.
    if (fractionalHours == std::round(fractionalHours))
        return hours(whole / 3600);
    return unit("common.duration.hoursDecimal", decimal(fractionalHours, 1));
}

QString DurationFormat::seconds(double seconds, int decimals)
{
    // Infinity and NaN are written as zero.
    return unit("common.duration.seconds", decimal(std::isfinite(seconds) ? seconds : 0.0, decimals));
}
