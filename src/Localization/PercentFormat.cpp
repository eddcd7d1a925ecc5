/*
 * Turns a share or a counted percentage into text through the "common.percent" entry.
 */
#include "Localization/PercentFormat.h"

#include "Localization/I18n.h"

#include <cmath>

QString PercentFormat::whole(double fraction)
{
    const double share = std::isfinite(fraction) ? fraction : 0.0;
    // 0.999 gives 99, and -0.005 gives 0.
    return number(qint64(std::trunc(share * 100)));
}

QString PercentFormat::number(qint64 percent)
{
    return I18n::format(QStringLiteral("common.percent"), std::nullopt, {percent});
}
