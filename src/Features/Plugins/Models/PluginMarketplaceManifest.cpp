/*
 * Reads a catalog's marketplace file and parses its entries one by one, keeping their order.
 */
#include "Features/Plugins/Models/PluginMarketplaceManifest.h"

#include "Platform/AtomicJsonFile.h"

#include <QDir>
#include <QJsonArray>

std::optional<PluginMarketplaceManifest> PluginMarketplaceManifest::read(const QString &catalogRoot)
{
    const std::optional<QJsonObject> object = AtomicJsonFile::readObject(QDir(catalogRoot).filePath(relativeFilePath()));
    if (!object)
        return std::nullopt;
    const QJsonValue entries = object->value(QLatin1String("plugins"));
    // A missing key is refused here as well, while an empty array gives a manifest without
    // plugins.
    if (!entries.isArray())
        return std::nullopt;
    PluginMarketplaceManifest manifest;
    for (const QJsonValue &value : entries.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        std::optional<PluginMarketplaceEntry> entry = PluginMarketplaceEntry::fromJson(value.toObject());
        // One bad entry voids the whole manifest, so callers don't get a partial list.
        if (!entry)
            return std::nullopt;
        manifest.plugins.append(*entry);
    }
    return manifest;
}
