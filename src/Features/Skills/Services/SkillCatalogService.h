#pragma once

#include "Features/CatalogKit/Services/CatalogWorkingCopy.h"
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

using CommandResult = std::expected<QString, SkillCatalogServiceError>;

// ~/.orvane/quorvax-skills-catalog, seeded from "BundledSkillCatalog" and synced from the skill catalog repository.
const CatalogWorkingCopy &workingCopy();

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

// The skill command lines run the core's own skills program by its path, not
// through npx, which fetches and runs an installer from the registry when it
// finds none; without the program they fail with SkillsProgramMissing.
// Installs one catalog skill for the user from the working copy when it
// exists, else from the catalog's repository.
CommandResult installCommand(const SkillCatalogItem &item, const QString &cachePath);
// Installs every skill of a repository address for the user.
CommandResult manualInstallCommand(const QString &address);
// Removes an installed skill, from the user's skills when `global`, else from the workspace.
CommandResult removeCommand(const QString &name, bool global);
// owner/name becomes a GitHub address; anything else (an address, a local
// folder, one word, owner/repo/subdir) stays as typed, trimmed, with a
// leading "~/" read as the home folder. A leading "-" is refused: it would be
// read as an option.
std::expected<QString, SkillCatalogServiceError> normalizedRepositoryURL(const QString &text);

// Parts between hyphens, each with its first character upper-cased, joined by spaces.
QString displayName(const QString &name);
// The non-hidden folders directly in `skillsFolder` that hold a SKILL.md, by path.
QStringList directSkillDirectories(const QString &skillsFolder);

inline constexpr int gitRevisionTimeoutMs = 15000;

} // namespace SkillCatalogService
