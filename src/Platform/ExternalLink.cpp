#include "Platform/ExternalLink.h"

#include <QUrl>

namespace ExternalLink {

bool opensExternally(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && url.path().contains(QLatin1Char('@'));
}

} // namespace ExternalLink
