#pragma once

#include <QObject>
#include <QString>

class UpdaterController;

// Chooses the update feed by the user's region: the CN feed for region CN,
// the default feed otherwise. Both live under the hosted service's base URL;
// the choice is made anew at every call.
class LocaleAwareFeedDelegate : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView defaultFeedPath{"/updates/appcast.xml"};
    static constexpr QLatin1StringView chinaFeedPath{"/updates/appcast-cn.xml"};

    using QObject::QObject;

    // What the updater asks whenever it needs the feed; empty when the
    // hosted service's base URL is unusable.
    QString feedURLString(const UpdaterController *updater) const;

    static QString resolveFeedURL();
    // The feed for a region code as QLocale gives it ("" for none).
    static QString feedURLForRegion(const QString &regionCode);
};
