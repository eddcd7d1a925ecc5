#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Services/SkillCatalogError.h"
#include "Features/Skills/Services/SkillCatalogServiceError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <expected>
#include <optional>

// The skill catalog: the copy shipped with the app, the working copy under
// ~/.orvane kept as a shallow git clone, the catalog read into sorted items,
// its revisions, and the command lines that sync it and install from it.
namespace SkillCatalogService {

using CatalogResult = std::expected<QList<SkillCatalogItem>, SkillCatalogError>;

// npx with npm's offline setting: only the core's own skills program runs;
// nothing is fetched from a registry.
inline const QString skillsToolCommand = QStringLiteral("npm_config_offline=true npx");

// ~/.orvane/quorvax-skills-catalog
QString catalogPath();
// The catalog shipped beside the app, or none when the app has none.
std::optional<QString> bundledCatalogURL();

bool seedBundledCatalogIfNeeded(const QString &cachePath);
// Clones or fast-forwards the catalog from its repository; a failed clone
// keeps the folder that was there.
QString syncCommand(const QString &cachePath);

// Reads the whole folder on a worker thread: many small files.
QCoro::Task<CatalogResult> parseCatalog(QString rootPath);
// The same on the calling thread.
CatalogResult readCatalog(const QString &rootPath);

// The commit of a clone, else the content digest of the folder. Both run on
// a worker thread; the sync forms block.
QCoro::Task<std::optional<QString>> catalogRevision(QString cachePath);
QCoro::Task<std::optional<QString>> skillRevision(SkillCatalogItem item, QString cachePath);
std::optional<QString> readCatalogRevision(const QString &cachePath);
std::optional<QString> readSkillRevision(const SkillCatalogItem &item, const QString &cachePath);

// Installs one catalog skill for the user from the working copy when it
// exists, else from the catalog's repository.
QString installCommand(const SkillCatalogItem &item, const QString &cachePath);
// owner/name becomes a GitHub address; an address with "://" and the git@
// form stay as typed (trimmed); anything else is refused.
std::expected<QString, SkillCatalogServiceError> normalizedRepositoryURL(const QString &text);

// Parts between hyphens, each with its first character upper-cased, joined by spaces.
QString displayName(const QString &name);
// The non-hidden folders directly in `skillsFolder` that hold a SKILL.md, by path.
QStringList directSkillDirectories(const QString &skillsFolder);

inline constexpr int gitRevisionTimeoutMs = 15000;

} // namespace SkillCatalogService
