/*
 * Replaces the home folder's path inside a string with "~".
 */
#include "AbbreviatedPath.h"

#include "Platform/HomeDirectory.h"

QString AbbreviatedPath::fromHome(const QString &path)
{
    QString home = HomeDirectory::path();
    // With the trailing slash kept, "/home/me/a" would become "~a" instead of "~/a".
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    // Replacing "/" would turn every separator into "~".
    if (home.isEmpty() || home == QLatin1StringView("/"))
        return path;
    return QString(path).replace(home, QStringLiteral("~"));
}
