#pragma once

#include <QDateTime>
#include <QString>

// How long ago a date was, in the largest whole unit and the user's chosen
// language: "5 min. ago", "2 hr. ago", "3 days ago" ("5分钟前" in Chinese).
class RelativeDateFormat
{
public:
    // A date later than `now` (another machine's clock) reads as 0 seconds ago.
    static QString abbreviated(const QDateTime &date, const QDateTime &now);
};
