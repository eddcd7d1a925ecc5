#include "Features/Plugins/Models/PluginPackageManifest.h"

#include "Features/Plugins/Models/ManifestJsonReader.h"

#include <QDir>

std::optional<PluginPackageManifest> PluginPackageManifest::read(const QString &pluginFolder)
{
    const std::optional<QJsonObject> object =
        ManifestJsonReader::readObjectFile(QDir(pluginFolder).filePath(QStringLiteral("package.json")));
    if (!object)
        return std::nullopt;
    ManifestJsonReader reader(*object);
    PluginPackageManifest manifest;
    manifest.name = reader.string("name");
    manifest.version = reader.string("version");
    manifest.description = reader.string("description");
    manifest.keywords = reader.stringList("keywords");
    if (const std::optional<QJsonObject> block = reader.object("orvane")) {
        ManifestJsonReader blockReader(*block);
        const std::optional<QStringList> extensions = blockReader.stringList("extensions");
        if (!extensions || !blockReader.isUsable())
            return std::nullopt;
        manifest.hasOrvaneBlock = true;
        manifest.extensionCount = extensions->size();
        manifest.hasChannel = blockReader.has("channel");
    }
    if (!reader.isUsable())
        return std::nullopt;
    return manifest;
}
