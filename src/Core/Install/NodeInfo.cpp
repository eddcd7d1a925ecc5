/*
 * Reads the major number out of a version string.
 */
#include "NodeInfo.h"

#include <QStringList>

std::optional<int> NodeInfo::majorVersion() const
{
    QString text = version;
    text.remove(QLatin1Char('v'));
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int major = pieces.first().toInt(&ok);
    // A first piece with other characters, such as "24-rc", gives nothing.
    return ok ? std::optional(major) : std::nullopt;
}
