#include "Features/Dashboard/Sidebar/ChatSessionRowDate.h"

QString ChatSessionRowDate::shortRelative(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const qint64 seconds = date.secsTo(now);
    // A clock that moved back, or a chat touched on another machine, never shows a negative age.
    if (seconds < 0)
        return QStringLiteral("now");
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today) {
        if (seconds <= 59)
            return QStringLiteral("now");
        return seconds >= 3600 ? QStringLiteral("%1h").arg(seconds / 3600) : QStringLiteral("%1m").arg(seconds / 60);
    }
    if (day == today.addDays(-1))
        return QStringLiteral("昨天");
    const qint64 days = qMax<qint64>(0, day.daysTo(today));
    if (days > 6)
        return date.toTimeZone(zone).toString(QStringLiteral("MM-dd"));
    return QStringLiteral("%1 天前").arg(days);
}
