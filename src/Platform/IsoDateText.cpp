#include "Platform/IsoDateText.h"

#include <QDateTime>

namespace IsoDateText {

QString seconds(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString milliseconds(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace IsoDateText
