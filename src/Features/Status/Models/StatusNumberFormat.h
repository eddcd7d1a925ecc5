#pragma once

#include <QDateTime>
#include <QString>

// Number and time texts of the status page's cards.
namespace StatusNumberFormat {
// Digits grouped in threes with ",": 1234567 is "1,234,567".
QString formatNumber(qint64 value);
// One decimal with K or M from a thousand on: 1500 is "1.5K", 2345678 is "2.3M".
QString formatCompact(qint64 value);
// "MM-dd HH:mm" in the local time zone.
QString formatLastActive(const QDateTime &time);
} // namespace StatusNumberFormat
