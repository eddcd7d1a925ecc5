/*
 * Picks the largest unit that fits whole into the time between two dates and has I18n word the
 * count; below a minute it counts seconds.
 */
#include "Localization/RelativeDateFormat.h"

#include "Localization/I18n.h"

#include <array>

namespace {

struct Unit
{
    qint64 seconds;
    const char *key;
};

// Largest first; months and years count 30 and 365 days.
constexpr std::array units{
    Unit{365 * 86'400, "common.relative.years"}, Unit{30 * 86'400, "common.relative.months"},
    Unit{7 * 86'400, "common.relative.weeks"},   Unit{86'400, "common.relative.days"},
    Unit{3'600, "common.relative.hours"},        Unit{60, "common.relative.minutes"},
};

} // namespace

QString RelativeDateFormat::abbreviated(const QDateTime &date, const QDateTime &now)
{
    const qint64 elapsed = qMax<qint64>(0, date.secsTo(now));
    for (const Unit &unit : units) {
        // The division drops the rest: 7,300 seconds fall short of a day, reach 3,600 and give 2
        // hours.
        if (elapsed >= unit.seconds)
            return I18n::formatCount(QLatin1String(unit.key), std::nullopt, elapsed / unit.seconds);
    }
    return I18n::formatCount(QStringLiteral("common.relative.seconds"), std::nullopt, elapsed);
}
