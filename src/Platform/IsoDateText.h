#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class QDateTime;

// ISO 8601 text of a moment in UTC with the zone letter Z, in the two
// precisions our files use.
namespace IsoDateText {

// "2026-03-01T09:30:00Z": whole seconds, any fraction dropped.
QString seconds(const QDateTime &date);
// Its length for the years 1 to 9999.
inline constexpr qsizetype secondsTextSize = 20;
// The text of seconds() written into `out`, for files of thousands of dates;
// false, nothing written, for an invalid date or one outside the years 1 to
// 9999, whose text takes another form.
bool writeSeconds(const QDateTime &date, char *out);
// "2026-03-01T09:30:00.250Z".
QString milliseconds(const QDateTime &date);
// Reads an internet date-time with whole seconds and a zone ("Z" or "+08:00");
// a fraction or any other form reads as nothing.
std::optional<QDateTime> fromSecondsText(const QString &text);
// Any ISO 8601 internet date-time: whole seconds or a fraction of any length
// (kept to the millisecond), then "Z" or an offset such as "+08:00"; the
// result is in UTC. Anything else reads as nothing.
std::optional<QDateTime> fromIsoText(const QString &text);
// The forms our files are written in, "yyyy-MM-ddTHH:mm:ssZ" with or without
// ".zzz", read without the general ISO parser: files hold many of them.
// Anything else, an impossible date included, reads as nothing; callers
// leave it to that parser.
std::optional<QDateTime> fromFixedUtcText(QStringView text);
// The same from ASCII bytes.
std::optional<QDateTime> fromFixedUtcText(QByteArrayView text);

} // namespace IsoDateText
