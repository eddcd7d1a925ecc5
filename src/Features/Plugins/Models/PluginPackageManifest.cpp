/*
 * Reads the parts of a package file that the catalog needs, in two stages: the general fields,
 * then the plugin block if there is one. A rejected value in either stage gives none.
 */
#include "Features/Plugins/Models/PluginPackageManifest.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/JsonFieldReaders.h"

#include <QDir>

std::optional<PluginPackageManifest> PluginPackageManifest::read(const QString &pluginFolder)
{
    const std::optional<QJsonObject> object =
        AtomicJsonFile::readObject(QDir(pluginFolder).filePath(QStringLiteral("package.json")));
    if (!object)
        return std::nullopt;
    using namespace JsonFieldReaders;
    const auto name = optionalString(*object, "name");
    const auto version = optionalString(*object, "version");
    const auto description = optionalString(*object, "description");
    const auto keywords = optionalStringList(*object, "keywords");
    const auto block = optionalObject(*object, "orvane");
    if (firstError(name, version, description, keywords, block))
        return std::nullopt;
    PluginPackageManifest manifest;
    manifest.name = *name;
    manifest.version = *version;
    manifest.description = *description;
    manifest.keywords = *keywords;
    // Without the block the manifest is still returned, with its flags false and the count at 0.
    if (const std::optional<QJsonObject> &orvane = *block) {
        const auto extensions = optionalStringList(*orvane, "extensions");
        // The first test catches a rejected value, the second an absent list; an empty list passes
        // and gives a count of 0.
        if (!extensions || !*extensions)
            return std::nullopt;
        manifest.hasOrvaneBlock = true;
        manifest.extensionCount = (*extensions)->size();
        // Only the presence of the key is recorded, so its type and content play no part.
        manifest.hasChannel = !isAbsent(orvane->value(QLatin1String("channel")));
    }
    return manifest;
}
