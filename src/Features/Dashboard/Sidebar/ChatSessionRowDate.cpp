/*
 * Picks an age label from two measures: elapsed seconds within the current day, and calendar days
 * in the given zone before that.
 */
#include "Features/Dashboard/Sidebar/ChatSessionRowDate.h"

#include "Localization/I18n.h"

QString ChatSessionRowDate::shortRelative(const QDateTime &date, const QDateTime &now, const QTimeZone &zone)
{
    const qint64 seconds = date.secsTo(now);
    // A clock that moved back, or a chat touched on another machine, never shows a negative age.
    if (seconds < 0)
        return I18n::t(QStringLiteral("dashboard.session.age.now"));
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today) {
        // Whole units round down: 59 seconds is still "now", 3599 seconds gives 59 minutes and
        // 7199 gives 1 hour.
        if (seconds <= 59)
            return I18n::t(QStringLiteral("dashboard.session.age.now"));
        if (seconds >= 3600)
            return I18n::formatCount(QStringLiteral("dashboard.session.age.hours"), std::nullopt, seconds / 3600);
        return I18n::formatCount(QStringLiteral("dashboard.session.age.minutes"), std::nullopt, seconds / 60);
    }
    // The calendar decides, not the hours: 23:50 seen at 00:10 is already yesterday.
    if (day == today.addDays(-1))
        return I18n::t(QStringLiteral("dashboard.session.age.yesterday"));
    const qint64 days = qMax<qint64>(0, day.daysTo(today));
    // Six days back still counts days; seven shows the date.
    if (days > 6)
        return I18n::currentLocale().toString(day, QStringLiteral("MM-dd"));
    return I18n::formatCount(QStringLiteral("dashboard.session.age.days"), std::nullopt, days);
}
