#include "Platform/IsoDateText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace IsoDateText {

namespace {

// Digits of `text` from `from`, `count` of them, or -1 when one is no digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

} // namespace

QString seconds(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString milliseconds(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> fromSecondsText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QDateTime> fromFixedUtcText(QStringView text)
{
    const bool withMs = text.size() == 24;
    if ((text.size() != 20 && !withMs) || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text.back() != u'Z' || (withMs && text[19] != u'.'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int ms = withMs ? digitsAt(text, 20, 3) : 0;
    if (std::min({year, month, day, hour, minute, second, ms}) < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace IsoDateText
