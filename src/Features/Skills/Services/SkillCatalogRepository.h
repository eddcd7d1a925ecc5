#pragma once

#include <QString>

// The git repository the skill catalog is cloned from, and the settings
// around it: each from its environment variable, else the user setting,
// else our own value.
namespace SkillCatalogRepository {

inline constexpr const char *urlEnvironmentVariable = "ZORVATH_SKILL_CATALOG_REPOSITORY";
inline constexpr const char *urlSettingKey = "skillCatalogRepositoryURL";
inline constexpr const char *ownerEnvironmentVariable = "ZORVATH_SKILL_CATALOG_OWNER";
inline constexpr const char *ownerSettingKey = "skillCatalogRepositoryOwner";
inline constexpr const char *addressPrefixSettingKey = "skillRepositoryAddressPrefix";

inline const QString repositoryName = QStringLiteral("QuorvaxSkills");

QString url();
QString owner();
// The owner, a slash and the repository name: recorded with every catalog install.
QString identifier();
// Put before owner/name to make a short repository name an address.
QString addressPrefix();

} // namespace SkillCatalogRepository
