/*
 * Turns token counts and usage fractions into short display text.
 */
#include "Features/Budget/Models/BudgetFormat.h"

#include "Localization/PercentFormat.h"

#include <algorithm>
#include <cmath>

namespace BudgetFormat {

QString tokenCount(qint64 count)
{
    if (count >= 1'000'000)
        return QString::asprintf("%.1fM", double(count) / 1'000'000);
    if (count >= 1'000)
        return QString::asprintf("%.1fK", double(count) / 1'000);
    return QString::number(count);
}

QString percent(double fraction)
{
    // 9.99 is the cap of 999 %. NaN needs its own test, because std::min would return it
    // unchanged.
    const double capped = std::isnan(fraction) ? 0 : std::min(fraction, 9.99);
    return PercentFormat::whole(capped);
}

} // namespace BudgetFormat
