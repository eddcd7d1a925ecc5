/*
 * Reads a catalog folder in one pass: the marketplace manifest names plugin folders,
 * PluginFolderReader turns them into items, items of the same name are settled, and the rest is
 * sorted. When the manifest yields no entry, the sub-folders of `plugins` are read instead.
 * CatalogEntry carries the order number as far as the sort, where it is dropped. parseCatalog runs
 * the same read on another thread.
 */
#include "Features/Plugins/Services/PluginCatalogService.h"

#include "Features/Plugins/Models/PluginMarketplaceManifest.h"
#include "Features/Plugins/Services/PluginCatalogRepository.h"
#include "Features/Plugins/Services/PluginFolderReader.h"
#include "Localization/I18n.h"
#include "Platform/TextBoundaries.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

// The order is empty just for items found by the folder scan; manifest entries fall back to their
// position in the list.
struct CatalogEntry
{
    PluginCatalogItem item;
    std::optional<qint64> order;
};

QString pluginsFolder(const QString &rootPath)
{
    return QDir(rootPath).filePath(QStringLiteral("plugins"));
}

// The explicit paths come first, then a folder under `plugins` named after the entry: a bare name
// "memo-sync" gives <root>/plugins/memo-sync. None means the entry is left out of the catalog.
std::optional<QString> pluginURL(const PluginMarketplaceEntry &entry, const QString &rootPath)
{
    std::optional<QString> relative = nonBlankTrimmed(entry.path).or_else([&entry] { return nonBlankTrimmed(entry.sourcePath); });
    if (!relative) {
        const std::optional<QString> folderName = nonBlankTrimmed(entry.name).or_else([&entry] { return nonBlankTrimmed(entry.id); });
        if (!folderName)
            return std::nullopt;
        relative = QStringLiteral("plugins/") + *folderName;
    }
    while (relative->startsWith(QLatin1String("./")))
        relative = relative->mid(2);
    if (relative->startsWith(QLatin1Char('/')) || relative->contains(QLatin1String("../")))
        return std::nullopt;
    const QString root = QDir::cleanPath(rootPath);
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + *relative);
    // The text check above lets "plugins/.." through, since it has no slash after the dots.
    // Cleaned, it becomes the root itself, which lacks the slash asked for here and is refused.
    if (!folder.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return folder;
}

bool isRecommended(const PluginMarketplaceEntry &entry)
{
    const QString mark = QStringLiteral("recommend");
    return entry.recommended.value_or(false) || entry.normalizedTags().contains(mark)
           || entry.normalizedPathComponents().contains(mark);
}

// The recommended mark outweighs the order number: a recommended item with order 5 stays when a
// plain one with order 0 arrives. On equal numbers the item already kept stays.
bool replacesKept(const CatalogEntry &candidate, const CatalogEntry &kept)
{
    const bool candidateRecommended = candidate.item.source == PluginCatalogSource::Recommend;
    const bool keptRecommended = kept.item.source == PluginCatalogSource::Recommend;
    if (candidateRecommended != keptRecommended)
        return candidateRecommended;
    return candidate.order < kept.order;
}

QList<CatalogEntry> parseMarketplaceCatalog(const QString &rootPath)
{
    const std::optional<PluginMarketplaceManifest> manifest = PluginMarketplaceManifest::read(rootPath);
    if (!manifest)
        return {};
    QList<CatalogEntry> kept;
    // Holds positions in `kept`. They remain valid because a winner overwrites its rival in place
    // and nothing is removed.
    QHash<QString, qsizetype> keptByName;
    for (qsizetype index = 0; index < manifest->plugins.size(); ++index) {
        const PluginMarketplaceEntry &entry = manifest->plugins.at(index);
        const std::optional<QString> folder = pluginURL(entry, rootPath);
        if (!folder)
            continue;
        const PluginCatalogSource source = isRecommended(entry) ? PluginCatalogSource::Recommend : PluginCatalogSource::All;
        CatalogEntry candidate{PluginFolderReader::parsePlugin(rootPath, *folder, source), entry.order.value_or(index)};
        // The name is known only after the folder has been parsed, as it comes from the plugin's
        // own files and not from the marketplace entry.
        const auto existing = keptByName.constFind(candidate.item.name);
        if (existing == keptByName.cend()) {
            keptByName.insert(candidate.item.name, kept.size());
            kept.append(candidate);
        } else if (replacesKept(candidate, kept.at(*existing))) {
            kept[*existing] = candidate;
        }
    }
    return kept;
}

QCollator catalogCollator()
{
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QStringList pluginDirectories(const QString &pluginsPath)
{
    QStringList folders;
    const QFileInfoList entries = QDir(pluginsPath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries)
        folders.append(entry.absoluteFilePath());
    const QCollator collator = catalogCollator();
    std::sort(folders.begin(), folders.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return folders;
}

// Recommended items lead, then numbered before unnumbered ones, then lower numbers; the display
// name decides what is left.
bool sortsBefore(const CatalogEntry &a, const CatalogEntry &b, const QCollator &collator)
{
    const bool aRecommended = a.item.source == PluginCatalogSource::Recommend;
    const bool bRecommended = b.item.source == PluginCatalogSource::Recommend;
    if (aRecommended != bRecommended)
        return aRecommended;
    if (a.order.has_value() != b.order.has_value())
        return a.order.has_value();
    if (a.order && *a.order != *b.order)
        return *a.order < *b.order;
    return collator.compare(a.item.displayName, b.item.displayName) < 0;
}

QList<PluginCatalogItem> sortCatalogItems(QList<CatalogEntry> entries)
{
    const QCollator collator = catalogCollator();
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const CatalogEntry &a, const CatalogEntry &b) { return sortsBefore(a, b, collator); });
    QList<PluginCatalogItem> items;
    items.reserve(entries.size());
    for (const CatalogEntry &entry : std::as_const(entries))
        items.append(entry.item);
    return items;
}

} // namespace

namespace PluginCatalogService {

const CatalogWorkingCopy &workingCopy()
{
    static const CatalogWorkingCopy copy(QStringLiteral("quorvax-plugins-catalog"), QStringLiteral("BundledPluginCatalog"), &PluginCatalogRepository::url);
    return copy;
}

CatalogResult readCatalog(const QString &rootPath)
{
    const QString plugins = pluginsFolder(rootPath);
    // exists() follows links and is false for a link whose target is gone; the second test lets
    // such a link count as a present folder.
    if (!QFileInfo::exists(plugins) && !QFileInfo(plugins).isSymLink())
        return std::unexpected(PluginCatalogError{});
    QList<CatalogEntry> entries = parseMarketplaceCatalog(rootPath);
    // A manifest that cannot be read, one that is empty and one whose entries were all refused
    // look alike here, and all lead to the scan.
    if (entries.isEmpty()) {
        for (const QString &folder : pluginDirectories(plugins))
            entries.append({PluginFolderReader::parsePlugin(rootPath, folder, PluginCatalogSource::All), std::nullopt});
    }
    return sortCatalogItems(std::move(entries));
}

// The path is taken by value because the coroutine suspends: a reference could outlive the
// caller's string.
QCoro::Task<CatalogResult> parseCatalog(QString rootPath)
{
    co_return co_await QtConcurrent::run(&readCatalog, rootPath);
}

} // namespace PluginCatalogService
