#include "Localization/LocalizedDateFormat.h"

#include "Localization/I18n.h"

QString LocalizedDateFormat::abbreviated(const QDate &date)
{
    // The order of the parts is the language's own, so the pattern comes from its table.
    const QString pattern = I18n::t(QStringLiteral("common.date.abbreviated"), QStringLiteral("MMM d, yyyy"));
    return I18n::currentLocale().toString(date, pattern);
}
