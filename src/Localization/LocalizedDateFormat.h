#pragma once

#include <QDate>
#include <QString>

// Calendar dates as the chosen language writes them, whatever the machine's
// locale: "Dec 31, 2026" in English, "2026年12月31日" in Chinese.
class LocalizedDateFormat
{
public:
    // Year, abbreviated month and day.
    static QString abbreviated(const QDate &date);
};
