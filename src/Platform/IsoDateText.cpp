#include "Platform/IsoDateText.h"

#include <QDateTime>
#include <QRegularExpression>

namespace IsoDateText {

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

} // namespace IsoDateText
