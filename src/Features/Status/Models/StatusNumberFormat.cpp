/*
 * Formats counts and times for display with fixed patterns that do not follow the system's
 * language.
 */
#include "Features/Status/Models/StatusNumberFormat.h"

#include <QLocale>

QString StatusNumberFormat::formatNumber(qint64 value)
{
    // A fixed locale keeps the comma as separator even where the system's own locale groups digits
    // differently.
    QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(value);
}

QString StatusNumberFormat::formatCompact(qint64 value)
{
    if (value < 1000)
        return QString::number(value);
    if (value < 1000000)
        return QString::asprintf("%.1fK", double(value) / 1000.0);
    return QString::asprintf("%.1fM", double(value) / 1000000.0);
}

QString StatusNumberFormat::formatLastActive(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("MM-dd HH:mm"));
}
