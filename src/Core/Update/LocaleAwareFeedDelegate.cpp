/*
 * Maps the system's territory to one of two feed paths and resolves that path against the
 * service's base URL.
 */
#include "Core/Update/LocaleAwareFeedDelegate.h"

#include "Core/Auth/AccountApi.h"

#include <QLocale>

QString LocaleAwareFeedDelegate::feedURLString(const UpdaterController *updater) const
{
    Q_UNUSED(updater)
    return resolveFeedURL();
}

QString LocaleAwareFeedDelegate::resolveFeedURL()
{
    const QLocale::Territory territory = QLocale::system().territory();
    // An unknown territory becomes an empty code and so ends at the default feed.
    return feedURLForRegion(territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory));
}

QString LocaleAwareFeedDelegate::feedURLForRegion(const QString &regionCode)
{
    // Case does not matter: "cn" and "CN" both choose the China feed.
    const QString path = regionCode.toUpper() == QLatin1String("CN") ? chinaFeedPath : defaultFeedPath;
    const std::optional<QUrl> url = AccountApi::endpoint(path);
    return url ? url->toString() : QString();
}
