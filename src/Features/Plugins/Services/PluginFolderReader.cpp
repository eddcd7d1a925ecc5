/*
 * Builds a catalog item by asking several sources for each field in a fixed order, mostly the
 * Orvane manifest, then the package manifest, then a value derived from the folder or a constant.
 * Blank text counts as absent throughout, so it falls through to the next source. The id is
 * settled first because the name and the fallback display name are made from it, and the
 * description comes before the long description for the same reason. Icons go through a separate
 * search that checks real locations on disk.
 */
#include "Features/Plugins/Services/PluginFolderReader.h"

#include "DesignSystem/Icons/SymbolIcon.h"
#include "Features/Plugins/Models/OrvanePluginManifest.h"
#include "Features/Plugins/Models/PluginPackageManifest.h"
#include "Platform/ExternalLink.h"
#include "Platform/StrictUtf8.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QStringList iconExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("webp"), QStringLiteral("svg")};

// Goes through the choices from left to right and keeps the first that is not blank. The arguments
// are all evaluated before the call, so a source that costs a file read is better chained with
// or_else, as the README is.
template <typename... Choices>
std::optional<QString> firstPresent(const Choices &...choices)
{
    std::optional<QString> result;
    ((result = result ? result : nonBlankTrimmed(choices)), ...);
    return result;
}

// Returns the whole text of the file, not an excerpt. A README.md that is blank or cannot be
// opened does not end the search; readme.md is tried next.
std::optional<QString> readMarkdownSummary(const QString &pluginFolder)
{
    for (const QString &name : {QStringLiteral("README.md"), QStringLiteral("readme.md")}) {
        QFile file(QDir(pluginFolder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const std::optional<QString> text = nonBlankTrimmed(strictUtf8(file.readAll())))
            return text;
    }
    return std::nullopt;
}

// The first match wins, so a plugin that has channels and is also of the memory kind is listed
// under "Communication".
QString categoryFromOrvaneManifest(const std::optional<OrvanePluginManifest> &manifest,
                                   const std::optional<PluginPackageManifest> &package)
{
    if (manifest && !manifest->channels.isEmpty())
        return QStringLiteral("Communication");
    if (manifest && manifest->kind == QLatin1String("memory"))
        return QStringLiteral("Memory");
    if (package && package->hasChannel)
        return QStringLiteral("Communication");
    return QStringLiteral("Productivity");
}

QString relativePath(const QString &catalogRoot, const QString &pluginFolder)
{
    const QString root = QDir::cleanPath(catalogRoot);
    const QString folder = QDir::cleanPath(pluginFolder);
    // The slash keeps a sibling such as /data/catalog-old from passing as part of /data/catalog.
    // For /data/catalog/plugins/memo-sync the result is "plugins/memo-sync"; a folder outside the
    // root gives just its own name.
    if (folder.startsWith(root + QLatin1Char('/')))
        return folder.mid(root.size() + 1);
    return QFileInfo(folder).fileName();
}

std::optional<QString> packageIdOf(const std::optional<PluginPackageManifest> &package)
{
    const std::optional<QString> name = package ? nonBlankTrimmed(package->name) : std::nullopt;
    if (!name)
        return std::nullopt;
    // Drops the scope: "@scope/memo-sync" gives "memo-sync". Without a slash lastIndexOf returns
    // -1, so the cut starts at 0 and the whole name is kept; a name ending in a slash gives none.
    return nonBlankTrimmed(name->mid(name->lastIndexOf(QLatin1Char('/')) + 1));
}

bool isInstallable(const QString &pluginFolder, const std::optional<PluginPackageManifest> &package)
{
    // The Orvane manifest file merely has to exist here; whether its content could be read plays
    // no part.
    return package && package->hasOrvaneBlock && package->extensionCount > 0
           && QFileInfo::exists(QDir(pluginFolder).filePath(OrvanePluginManifest::fileName()));
}

// Quotes and blanks are stripped in any mix from both ends, while those inside the text stay. A
// text made of nothing else comes out empty, since the second loop stops at `start`.
QString trimmedOfQuotesAndBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isTrimmed = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\'') || c.isSpace(); };
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The catalog comes from a remote repository, so an icon may only be what
// lies inside its own plugin folder, also after following links.
bool liesInside(const QString &path, const QString &canonicalFolder)
{
    // canonicalFilePath() is empty for a path that does not exist, so this is also the existence
    // check. The folder must be canonical too, or a plugin reached through a link would never
    // match its own files.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return !resolved.isEmpty() && !canonicalFolder.isEmpty() && resolved.startsWith(canonicalFolder + QLatin1Char('/'));
}

std::optional<QString> assetPath(const QString &iconPath, const QString &pluginFolder)
{
    const QString path = trimmedOfQuotesAndBlanks(iconPath);
    // Refuses absolute and climbing paths by their text before the disk is touched; links are left
    // to liesInside.
    if (path.isEmpty() || path.contains(QLatin1String("../")) || path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString candidate = QDir(pluginFolder).filePath(path);
    if (!liesInside(candidate, QFileInfo(pluginFolder).canonicalFilePath()))
        return std::nullopt;
    return candidate;
}

// Files before sub-folders, each by name; hidden entries and links to folders are not entered.
void collectImages(const QString &folder, const QString &canonicalPluginFolder, QStringList &images)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // isDir() is also true for a link to a folder. Skipping those keeps the recursion from
            // running in circles, while a link to an image file takes the other branch and is
            // judged by its target.
            if (!entry.isSymLink())
                collectImages(entry.filePath(), canonicalPluginFolder, images);
        } else if (iconExtensions.contains(entry.suffix().toLower())
                   && liesInside(entry.filePath(), canonicalPluginFolder)) {
            images.append(entry.filePath());
        }
    }
}

} // namespace

namespace PluginFolderReader {

// Skipping empty parts guarantees that each word has a first character to raise: "memo--sync"
// gives "Memo Sync". The remaining letters keep their case.
QString displayNameForPlugin(const QString &id)
{
    QStringList words = id.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

int imageRank(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName().toLower();
    if (name == QLatin1String("icon.png") || name == QLatin1String("logo.png"))
        return 0;
    if (name.endsWith(QLatin1String(".png")))
        return 1;
    if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg")))
        return 2;
    if (name.endsWith(QLatin1String(".webp")))
        return 3;
    if (name.endsWith(QLatin1String(".svg")))
        return 4;
    return 5;
}

std::optional<QString> preferredIconPath(const QString &pluginFolder, const std::optional<QString> &iconPath)
{
    // An icon named by the manifest is taken whatever its suffix or rank. One that is refused or
    // missing leads to the search below instead of leaving the item without an icon.
    if (const std::optional<QString> icon = nonBlankTrimmed(iconPath)) {
        if (std::optional<QString> asset = assetPath(*icon, pluginFolder))
            return asset;
    }
    QStringList images;
    collectImages(QDir(pluginFolder).filePath(QStringLiteral("assets")), QFileInfo(pluginFolder).canonicalFilePath(),
                  images);
    if (images.isEmpty())
        return std::nullopt;
    // A stable sort keeps the collection order within a rank, so of two plain png files the one
    // nearer the top of `assets` wins. A logo.png in a sub-folder still beats both, as its rank is
    // 0.
    std::stable_sort(images.begin(), images.end(),
                     [](const QString &a, const QString &b) { return imageRank(a) < imageRank(b); });
    return images.first();
}

PluginCatalogItem parsePlugin(const QString &catalogRoot, const QString &pluginFolder, PluginCatalogSource source)
{
    const std::optional<PluginPackageManifest> package = PluginPackageManifest::read(pluginFolder);
    const std::optional<OrvanePluginManifest> manifest = OrvanePluginManifest::read(pluginFolder);
    // Takes a pointer to a manifest member, so that a missing manifest and a blank field both read
    // as none without a test at each use.
    const auto field = [&manifest](std::optional<QString> OrvanePluginManifest::*member) {
        return manifest ? nonBlankTrimmed((*manifest).*member) : std::nullopt;
    };
    const auto packageField = [&package](std::optional<QString> PluginPackageManifest::*member) {
        return package ? nonBlankTrimmed((*package).*member) : std::nullopt;
    };

    PluginCatalogItem item;
    // cleanPath drops a trailing slash, with which fileName() would be empty and the last-resort
    // id with it.
    item.id = firstPresent(field(&OrvanePluginManifest::id), packageIdOf(package))
                  .value_or(QFileInfo(QDir::cleanPath(pluginFolder)).fileName());
    item.name = item.id;
    item.displayName = firstPresent(field(&OrvanePluginManifest::displayName), field(&OrvanePluginManifest::name))
                           .value_or(displayNameForPlugin(item.id));
    item.description = firstPresent(field(&OrvanePluginManifest::description), packageField(&PluginPackageManifest::description))
                           .value_or(QStringLiteral("Orvane plugin"));
    // or_else opens the README only when the manifest has no long description, which spares a file
    // read for the other plugins.
    item.longDescription = field(&OrvanePluginManifest::longDescription)
                               .or_else([&pluginFolder] { return readMarkdownSummary(pluginFolder); })
                               .value_or(item.description);
    item.version = firstPresent(field(&OrvanePluginManifest::version), packageField(&PluginPackageManifest::version))
                       .value_or(QString());
    item.developerName = field(&OrvanePluginManifest::developerName).value_or(QString());
    item.category = field(&OrvanePluginManifest::category).value_or(categoryFromOrvaneManifest(manifest, package));
    item.capabilities = manifest ? manifest->capabilities : QStringList();
    // The package's keywords count only when there is no Orvane manifest at all; a manifest with
    // an empty list still decides.
    item.keywords = manifest ? manifest->keywords : (package ? package->keywords.value_or(QStringList()) : QStringList());
    item.relativePath = relativePath(catalogRoot, pluginFolder);
    item.source = source;
    item.systemIconName = field(&OrvanePluginManifest::systemIcon);
    // A name that SymbolIcon does not know is cleared, so whoever reads the item sees no symbol
    // rather than an unknown one.
    if (item.systemIconName && !SymbolIcon::isSymbolName(*item.systemIconName))
        item.systemIconName.reset();
    if (const std::optional<QString> icon = preferredIconPath(pluginFolder, manifest ? manifest->icon : std::nullopt))
        item.iconURL = QUrl::fromLocalFile(*icon);
    item.repositoryURL = field(&OrvanePluginManifest::repositoryURL);
    // A homepage the app may open: never a file or script link a plugin ships.
    if (const std::optional<QString> homepage = field(&OrvanePluginManifest::homepageURL)) {
        if (const std::optional<QUrl> url = ExternalLink::externalUrl(*homepage))
            item.homepageURL = url->toString(QUrl::FullyEncoded);
    }
    item.orvanePluginID = item.id;
    item.isOrvaneInstallable = isInstallable(pluginFolder, package);
    return item;
}

} // namespace PluginFolderReader
