#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The short age a chat row shows beside its title, in the chosen language:
// "now", "5m", "2h", "Yesterday", "3d" or the month and day ("刚刚", "5分钟前",
// "2小时前", "昨天", "3 天前" in Chinese).
class ChatSessionRowDate
{
public:
    // Days are counted in `zone`; a date later than `now` reads "now".
    static QString shortRelative(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);
};
