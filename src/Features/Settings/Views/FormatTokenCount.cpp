/*
 * Shortens a token count with integer division, so 1999 gives "1K" and 999999 gives "999K".
 */
#include "Features/Settings/Views/FormatTokenCount.h"

QString formatTokenCount(qint64 count)
{
    if (count >= 1000000)
        return QString::number(count / 1000000) + QLatin1Char('M');
    if (count >= 1000)
        return QString::number(count / 1000) + QLatin1Char('K');
    return QString::number(count);
}
