#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The short age a chat row shows beside its title: "now", "5m", "2h",
// "昨天", "3 天前" or "MM-dd". These texts are fixed, not translated.
class ChatSessionRowDate
{
public:
    // Days are counted in `zone`; a date later than `now` reads "now".
    static QString shortRelative(const QDateTime &date, const QDateTime &now, const QTimeZone &zone);
};
