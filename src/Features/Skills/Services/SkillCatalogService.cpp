/*
 * Reads a skill catalog folder into sorted items, computes revisions, and builds the command lines
 * that add or remove skills. readCatalog walks the skill folders, joins each SKILL.md with its
 * marketplace entry, and stops at the first document it cannot read. The coroutines run the
 * blocking readers on the thread pool. The command builders only return text with its variable
 * parts quoted for the shell; running it is left to the caller.
 */
#include "Features/Skills/Services/SkillCatalogService.h"

#include "Core/Command/CoreCliHelpers.h"
#include "Features/Skills/Models/SkillMarketplace.h"
#include "Features/Skills/Services/SkillCatalogRepository.h"
#include "Features/Skills/Services/SkillContentRevision.h"
#include "Features/Skills/Services/SkillDocument.h"
#include "Features/Skills/Services/SkillIconLocator.h"
#include "Features/Skills/Services/SkillRevisionCache.h"
#include "Localization/I18n.h"
#include "Platform/HomeDirectory.h"
#include "Platform/ShellQuote.h"
#include "Platform/StrictUtf8.h"
#include "Platform/TextBoundaries.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

// Built anew from the current locale at each call, so a language change takes effect at the next
// sort.
QCollator skillCatalogCollator()
{
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QString skillFolderRelativePath(const QString &rootPath, const QString &folder)
{
    // The trailing slash keeps the root /a/cat from matching /a/catalog/x. With that root,
    // /a/cat/skills/x becomes skills/x, while a folder outside it is reduced to its bare name.
    const QString root = QDir::cleanPath(QDir(rootPath).absolutePath()) + QLatin1Char('/');
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    return path.startsWith(root) ? path.mid(root.size()) : QFileInfo(path).fileName();
}

// Drops blank tags and repeats that differ only in case. The first spelling stays: " Git ", "git"
// and "" give just "Git".
QStringList normalizedSkillTags(const std::optional<QStringList> &tags)
{
    QStringList kept;
    QStringList seen;
    for (const QString &tag : tags.value_or(QStringList())) {
        const QString trimmed = tag.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            continue;
        seen.append(trimmed.toLower());
        kept.append(trimmed);
    }
    return kept;
}

std::optional<SkillMarketplaceEntry> marketplaceEntryFor(const QHash<QString, SkillMarketplaceEntry> &entries,
                                                         const QString &name, const QString &folderName)
{
    // The skill's name is tried before its folder name, both normalized the way entriesByID builds
    // its keys.
    for (const QString &key : {name.trimmed().toLower(), folderName.trimmed().toLower()}) {
        const auto found = entries.constFind(key);
        if (found != entries.cend())
            return *found;
    }
    return std::nullopt;
}

std::expected<SkillCatalogItem, SkillCatalogError>
readSkillFolder(const QString &rootPath, const QString &folder, const QHash<QString, SkillMarketplaceEntry> &entries)
{
    const QString documentPath = QDir(folder).filePath(QStringLiteral("SKILL.md"));
    QFile document(documentPath);
    if (!document.open(QIODevice::ReadOnly))
        return std::unexpected(SkillCatalogError{documentPath, document.errorString()});
    // Malformed bytes are reported as an error instead of ending up as replacement characters in
    // the text.
    const std::optional<QString> text = strictUtf8(document.readAll());
    if (!text)
        return std::unexpected(SkillCatalogError{documentPath, QStringLiteral("not UTF-8 text")});

    const QHash<QString, QString> frontmatter = SkillDocument::parseFrontmatter(*text);
    const QString folderName = QFileInfo(folder).fileName();
    SkillCatalogItem item;
    // A missing or blank name falls back to the folder name. The id, the marketplace lookup and
    // the display name all build on the result, so it is settled first.
    item.name = nonBlankTrimmed(frontmatter.value(QStringLiteral("name"))).value_or(folderName);
    item.id = item.name;
    // Without a description in the frontmatter the first paragraph serves, and markdownBody below
    // is given whichever was chosen.
    item.description = nonBlankTrimmed(frontmatter.value(QStringLiteral("description")))
                           .value_or(SkillDocument::firstParagraph(*text));
    item.documentationMarkdown = SkillDocument::markdownBody(*text, item.description);
    // Without an entry the item keeps its defaults: not recommended, no tags, and order 1000000,
    // which sorts it behind every lower number.
    const std::optional<SkillMarketplaceEntry> entry = marketplaceEntryFor(entries, item.name, folderName);
    if (entry) {
        item.isRecommended = entry->recommended.value_or(false);
        item.tags = normalizedSkillTags(entry->tags);
        item.sortOrder = entry->order.value_or(SkillCatalogItem::unorderedSortOrder);
    }
    item.displayName = SkillCatalogService::displayName(item.name);
    item.relativePath = skillFolderRelativePath(rootPath, folder);
    item.iconURL = SkillIconLocator::preferredIconURL(folder, frontmatter);
    return item;
}

QString firstCharacterUpperCased(const QString &part)
{
    // A character beyond U+FFFF takes two QChars, and cutting between them would break it. The
    // part must not be empty, which displayName ensures by skipping empty parts.
    const qsizetype firstLength = part.at(0).isHighSurrogate() && part.size() > 1 ? 2 : 1;
    return part.left(firstLength).toUpper() + part.mid(firstLength);
}

// The core's skills program as the first word of a command line.
SkillCatalogService::CommandResult skillsProgramCommand()
{
    // The path is quoted here, so the command builders append their arguments to it directly.
    if (const std::optional<QString> program = CoreCliHelpers::coreSkillsProgramPath(HomeDirectory::path()))
        return shellQuote(*program);
    return std::unexpected(SkillCatalogServiceError{SkillCatalogServiceError::Kind::SkillsProgramMissing});
}

// A folder on this machine, which owner/name must not turn into a GitHub address.
bool isLocalPath(const QString &text)
{
    // Needs a leading "/", "./" or "../"; a plain "a/b" is not local and is read as owner and
    // name.
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("./"))
           || text.startsWith(QLatin1String("../"));
}

} // namespace

namespace SkillCatalogService {

const CatalogWorkingCopy &workingCopy()
{
    // Built at the first call and shared from then on. The address is passed as a function, not as
    // a text resolved here.
    static const CatalogWorkingCopy copy(QStringLiteral("quorvax-skills-catalog"), QStringLiteral("BundledSkillCatalog"), &SkillCatalogRepository::url);
    return copy;
}

QStringList directSkillDirectories(const QString &skillsFolder)
{
    QStringList folders;
    // Takes direct subfolders only and leaves out symbolic links; a missing skills folder gives an
    // empty list.
    const QFileInfoList entries = QDir(skillsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (QFileInfo(QDir(entry.absoluteFilePath()).filePath(QStringLiteral("SKILL.md"))).isFile())
            folders.append(entry.absoluteFilePath());
    }
    const QCollator collator = skillCatalogCollator();
    // Stable, so paths that the collator holds equal, such as two that differ only in case, keep
    // the order of the directory listing.
    std::stable_sort(folders.begin(), folders.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return folders;
}

QString displayName(const QString &name)
{
    // Empty parts are skipped, so "git--helper" gives "Git Helper", and a name of only dashes
    // gives an empty text.
    QStringList parts = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = firstCharacterUpperCased(part);
    return parts.join(QLatin1Char(' '));
}

CatalogResult readCatalog(const QString &rootPath)
{
    // A missing or invalid marketplace.json counts as one without entries, so the catalog still
    // loads.
    const QHash<QString, SkillMarketplaceEntry> entries =
        SkillMarketplace::read(rootPath).value_or(SkillMarketplace{}).entriesByID();
    QList<SkillCatalogItem> items;
    for (const QString &folder : directSkillDirectories(QDir(rootPath).filePath(QStringLiteral("skills")))) {
        std::expected<SkillCatalogItem, SkillCatalogError> item = readSkillFolder(rootPath, folder, entries);
        // One unreadable SKILL.md fails the whole catalog, and the items gathered so far are
        // dropped.
        if (!item)
            return std::unexpected(item.error());
        items.append(std::move(*item));
    }
    const QCollator collator = skillCatalogCollator();
    // The order number decides first, then the display name. Items equal in both keep the folder
    // order from directSkillDirectories, which is why the sort has to be stable.
    std::stable_sort(items.begin(), items.end(), [&collator](const SkillCatalogItem &a, const SkillCatalogItem &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return items;
}

// The path is taken by value because a coroutine keeps its own copy of such parameters, while a
// reference could dangle after a suspension. The two revision coroutines below do the same.
QCoro::Task<CatalogResult> parseCatalog(QString rootPath)
{
    co_return co_await QtConcurrent::run(&readCatalog, rootPath);
}

std::optional<QString> readCatalogRevision(const QString &cachePath)
{
    // The test accepts .git as a folder or as a file, which is what a git worktree has. If git
    // yields no head, the digest stands in for it.
    if (QFileInfo::exists(QDir(cachePath).filePath(QStringLiteral(".git")))) {
        if (std::optional<QString> head = SkillContentRevision::gitHead(cachePath, gitRevisionTimeoutMs))
            return head;
    }
    return SkillRevisionCache::shared().digest(cachePath);
}

std::optional<QString> readSkillRevision(const SkillCatalogItem &item, const QString &cachePath)
{
    // The item's path is relative to its catalog root, so cachePath must be the catalog the item
    // was read from.
    return SkillRevisionCache::shared().digest(QDir(cachePath).filePath(item.relativePath));
}

QCoro::Task<std::optional<QString>> catalogRevision(QString cachePath)
{
    co_return co_await QtConcurrent::run(&readCatalogRevision, cachePath);
}

QCoro::Task<std::optional<QString>> skillRevision(SkillCatalogItem item, QString cachePath)
{
    co_return co_await QtConcurrent::run(&readSkillRevision, item, cachePath);
}

CommandResult installCommand(const SkillCatalogItem &item, const QString &cachePath)
{
    // exists follows symbolic links and is false for a dangling one, so links are tested
    // separately and a dangling link still counts as a working copy.
    const bool hasWorkingCopy = QFileInfo::exists(cachePath) || QFileInfo(cachePath).isSymLink();
    // Adds from the local folder when there is one and from the repository address otherwise.
    // Quoting keeps a path with spaces one argument.
    const QString source = shellQuote(hasWorkingCopy ? cachePath : SkillCatalogRepository::url());
    const CommandResult program = skillsProgramCommand();
    if (!program)
        return program;
    return *program + QStringLiteral(" add ") + source + QStringLiteral(" --skill ") + shellQuote(item.name)
           + QStringLiteral(" -g -y");
}

CommandResult manualInstallCommand(const QString &address)
{
    const CommandResult program = skillsProgramCommand();
    if (!program)
        return program;
    return *program + QStringLiteral(" add ") + shellQuote(address) + QStringLiteral(" -g -y");
}

CommandResult removeCommand(const QString &name, bool global)
{
    const CommandResult program = skillsProgramCommand();
    if (!program)
        return program;
    // Here -g depends on the caller, while both install commands always carry it.
    return *program + QStringLiteral(" remove ") + shellQuote(name) + (global ? QStringLiteral(" -g") : QString())
           + QStringLiteral(" -y");
}

std::expected<QString, SkillCatalogServiceError> normalizedRepositoryURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(SkillCatalogServiceError{SkillCatalogServiceError::Kind::EmptyRepository});
    // Quoting does not stop a program from taking a leading dash as an option, so such a text is
    // refused.
    if (trimmed.startsWith(QLatin1Char('-')))
        return std::unexpected(SkillCatalogServiceError{SkillCatalogServiceError::Kind::UnsupportedRepository});
    // Expanded here because the shell leaves a quoted "~" alone, and manualInstallCommand quotes
    // its address.
    if (trimmed.startsWith(QLatin1String("~/")))
        return HomeDirectory::filePath(trimmed.mid(2));
    // Has to come before the split below, which would take "./skills" for the owner "." and the
    // name "skills".
    if (trimmed.contains(QLatin1String("://")) || trimmed.startsWith(QLatin1String("git@")) || isLocalPath(trimmed))
        return trimmed;
    // "a/b" and "a/b/" both give two parts and get the address prefix; "a" and "a/b/c" go back as
    // typed, apart from the trimming.
    const QStringList parts = trimmed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() == 2)
        return SkillCatalogRepository::addressPrefix() + parts.at(0) + QLatin1Char('/') + parts.at(1);
    return trimmed;
}

} // namespace SkillCatalogService
