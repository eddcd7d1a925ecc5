/*
 * Resolves where the skill catalog comes from. Nothing is cached here: each call looks its value
 * up again, in a fixed order of sources.
 */
#include "Features/Skills/Services/SkillCatalogRepository.h"

#include <QSettings>

namespace {

// A null variable name skips the environment, as addressPrefix does. A value of only spaces is
// trimmed to nothing and falls through to the next source.
QString configured(const char *environmentVariable, const char *settingKey, const QString &fallback)
{
    const QString fromEnvironment = environmentVariable ? qEnvironmentVariable(environmentVariable).trimmed() : QString();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromSettings = QSettings().value(QLatin1String(settingKey)).toString().trimmed();
    return fromSettings.isEmpty() ? fallback : fromSettings;
}

} // namespace

namespace SkillCatalogRepository {

QString url()
{
    // The fallback address has a fixed owner and does not follow owner().
    return configured(urlEnvironmentVariable, urlSettingKey,
                      QStringLiteral("https://github.com/quorvex/") + repositoryName + QStringLiteral(".git"));
}

QString owner()
{
    return configured(ownerEnvironmentVariable, ownerSettingKey, QStringLiteral("quorvex"));
}

QString identifier()
{
    return owner() + QLatin1Char('/') + repositoryName;
}

QString addressPrefix()
{
    return configured(nullptr, addressPrefixSettingKey, QStringLiteral("https://github.com/"));
}

} // namespace SkillCatalogRepository
