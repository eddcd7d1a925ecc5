/*
 * Turns QDateTime values into ISO 8601 text and back. Writing splits the milliseconds since 1970
 * into days and a second of the day by plain arithmetic; seconds() falls back to Qt's formatter
 * when writeSeconds() refuses a date. Reading goes two ways: a pattern fixes the form before Qt's
 * ISO parser sees the text, or fixedUtc(), shared by both fromFixedUtcText() overloads, picks
 * digits from fixed places.
 */
#include "Platform/IsoDateText.h"

#include <QDateTime>
#include <QRegularExpression>

namespace IsoDateText {

namespace {

// Digits of `text` from `from`, `count` of them, or -1 when one is no digit.
template <typename Char>
int digitsAt(const Char *text, qsizetype from, qsizetype count)
{
    // Checks no bounds: fixedUtc() settles the size first. It asks for at most four digits, so the
    // int cannot overflow.
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        // A byte of 0x80 or above becomes a char16_t beyond '9', whether char is signed or not,
        // and so fails the digit test.
        const char16_t c = char16_t(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// Fills from the last place back, so short numbers get leading zeros: 7 in two places is "07". No
// terminator is added.
void putDigits(char *out, int number, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + number % 10);
        number /= 10;
    }
}

// Rounds down for a positive divisor, where C++ rounds towards zero: -1 over 86400 is -1, the day
// before 1970, not 0.
qint64 floorDivision(qint64 number, qint64 divisor)
{
    return number / divisor - (number % divisor < 0 ? 1 : 0);
}

// The day QDate numbers 1970-01-01.
constexpr qint64 unixEpochJulianDay = 2440588;

template <typename Char>
std::optional<QDateTime> fixedUtc(const Char *text, qsizetype size)
{
    const bool withMs = size == 24;
    // The size test must come first: it keeps the fixed indexes after it inside the text.
    if ((size != 20 && !withMs) || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[size - 1] != 'Z' || (withMs && text[19] != '.'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int ms = withMs ? digitsAt(text, 20, 3) : 0;
    // What QDate and QTime take; four digits never make a year past 9999, and QDate has no year 0.
    const QDate date(year, month, day);
    // A -1 from digitsAt() ends here too: for month and day through the invalid date, for the rest
    // through the ranges.
    if (year < 1 || !date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || ms < 0)
        return std::nullopt;
    const qint64 days = date.toJulianDay() - unixEpochJulianDay;
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + ms, Qt::UTC);
}

} // namespace

bool writeSeconds(const QDateTime &date, char *out)
{
    if (!date.isValid())
        return false;
    // Before 1970 the fraction must still drop downwards: -1 ms is second -1, day -1 and second of
    // day 86399, so 1969-12-31T23:59:59Z.
    const qint64 seconds = floorDivision(date.toMSecsSinceEpoch(), 1000);
    const qint64 days = floorDivision(seconds, 86400);
    const int secondOfDay = int(seconds - days * 86400);
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(days + unixEpochJulianDay).getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return false;
    putDigits(out, year, 4);
    out[4] = '-';
    putDigits(out + 5, month, 2);
    out[7] = '-';
    putDigits(out + 8, day, 2);
    out[10] = 'T';
    putDigits(out + 11, secondOfDay / 3600, 2);
    out[13] = ':';
    putDigits(out + 14, secondOfDay / 60 % 60, 2);
    out[16] = ':';
    putDigits(out + 17, secondOfDay % 60, 2);
    out[19] = 'Z';
    return true;
}

QString seconds(const QDateTime &date)
{
    char text[secondsTextSize];
    if (writeSeconds(date, text))
        return QString::fromLatin1(text, secondsTextSize);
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
    // The date keeps the offset it was written with; fromIsoText() converts to UTC instead.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QDateTime> fromIsoText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime whole = QDateTime::fromString(match.captured(1) + match.captured(3), Qt::ISODate);
    if (!whole.isValid())
        return std::nullopt;
    // Padding makes the digits a count of milliseconds: "5" becomes "500", "1239" is cut to 123,
    // and no fraction gives 0.
    const int milliseconds = (match.captured(2) + QStringLiteral("00")).left(3).toInt();
    return whole.addMSecs(milliseconds).toUTC();
}

std::optional<QDateTime> fromFixedUtcText(QStringView text)
{
    return fixedUtc(text.utf16(), text.size());
}

std::optional<QDateTime> fromFixedUtcText(QByteArrayView text)
{
    return fixedUtc(text.data(), text.size());
}

} // namespace IsoDateText
