#include "Features/Plugins/Models/OrvanePluginManifest.h"

#include "Features/Plugins/Models/ManifestJsonReader.h"

#include <QDir>

std::optional<OrvanePluginManifest> OrvanePluginManifest::read(const QString &pluginFolder)
{
    const std::optional<QJsonObject> object = ManifestJsonReader::readObjectFile(QDir(pluginFolder).filePath(fileName()));
    if (!object)
        return std::nullopt;
    ManifestJsonReader reader(*object);
    OrvanePluginManifest manifest;
    manifest.id = reader.string("id");
    manifest.name = reader.string("name");
    manifest.displayName = reader.string("displayName");
    manifest.description = reader.string("description");
    manifest.longDescription = reader.string("longDescription");
    manifest.version = reader.string("version");
    manifest.developerName = reader.string("developerName");
    manifest.category = reader.string("category");
    manifest.capabilities = reader.stringList("capabilities").value_or(QStringList());
    manifest.keywords = reader.stringList("keywords").value_or(QStringList());
    manifest.systemIcon = reader.string("systemIcon");
    manifest.icon = reader.string("icon");
    manifest.homepageURL = reader.string("homepageURL");
    manifest.repositoryURL = reader.string("repositoryURL");
    manifest.kind = reader.string("kind");
    manifest.channels = reader.stringList("channels").value_or(QStringList());
    if (!reader.isUsable())
        return std::nullopt;
    return manifest;
}
