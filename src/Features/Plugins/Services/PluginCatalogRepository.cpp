/*
 * Works out the clone address afresh on each call. Both overrides are trimmed first, so one that
 * holds nothing but blanks counts as unset and the next source decides.
 */
#include "Features/Plugins/Services/PluginCatalogRepository.h"

#include <QSettings>

namespace PluginCatalogRepository {

QString defaultUrl()
{
    return QStringLiteral("https://github.com/quorvex/QuorvexPlugins.git");
}

QString url()
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromSettings = QSettings().value(QLatin1String(settingKey)).toString().trimmed();
    return fromSettings.isEmpty() ? defaultUrl() : fromSettings;
}

} // namespace PluginCatalogRepository
