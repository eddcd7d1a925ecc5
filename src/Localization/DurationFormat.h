#pragma once

#include <QString>

// Short durations in the chosen language: "27h 5m", "20m", "184.2s" in
// English, "27小时5分钟", "20分钟", "184.2秒" in Chinese. The unit words come
// from the string tables; whole numbers are written without grouping.
class DurationFormat
{
public:
    // "<1m" below a minute, whole minutes below an hour, then hours and minutes.
    static QString hoursMinutes(qint64 seconds);
    // The largest whole unit: "<1m", minutes, hours, from a day on days.
    static QString largestUnit(qint64 seconds);
    // Minutes and the seconds left over below an hour ("1m 30s", "20m"); from
    // an hour on, hours with one decimal when they are not whole ("1.5h").
    static QString minutesSeconds(qint64 seconds);
    // Seconds rounded to `decimals` places: "184.2s", "95s".
    static QString seconds(double seconds, int decimals);
};
