/*
 * Reads a JSON configuration file into an untyped object and rewrites it through edits supplied by
 * callers. Reading and updating share two helpers, one fetching the bytes and one parsing them, so
 * a file that can't be opened and one that is malformed both end as nothing. An update that goes
 * through runs its edit twice, so an edit has to be repeatable and judge only the object it is
 * given.
 */
#include "Features/Agents/Core/AgentConfigFile.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/TextBoundaries.h"

#include <QFile>
#include <QJsonDocument>

namespace AgentConfigFile {

namespace {

std::optional<QJsonObject> parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<QJsonObject> read(const QString &configPath)
{
    const auto bytes = readBytes(configPath);
    return bytes ? parse(*bytes) : std::nullopt;
}

bool update(const QString &configPath, const Edit &edit)
{
    const auto config = read(configPath);
    if (!config || !edit(*config))
        return false;

    // Someone else may have written the file meanwhile: edit what is there now.
    const auto bytes = readBytes(configPath);
    // The bytes stay at hand beside the parsed object, because the backup takes the text as it
    // stood on disk rather than a reserialised form.
    const auto current = bytes ? parse(*bytes) : std::nullopt;
    const auto updated = current ? edit(*current) : std::nullopt;
    if (!updated)
        return false;
    // The file holds the gateway token: its copy gets the same permissions.
    const QString backupPath = configPath + QStringLiteral(".bak");
    // A failed copy or permission change ends the update before the configuration itself is
    // touched.
    if (!AtomicJsonFile::writeBytes(backupPath, *bytes)
        || !QFile::setPermissions(backupPath, QFile::permissions(configPath)))
        return false;
    return AtomicJsonFile::write(configPath, *updated, AtomicJsonFile::Mode::FollowLinks).has_value();
}

std::optional<QJsonArray> agentList(const QJsonObject &config)
{
    const QJsonValue list = config.value(QLatin1String("agents")).toObject().value(QLatin1String("list"));
    if (!list.isArray())
        return std::nullopt;
    for (const QJsonValue &entry : list.toArray()) {
        // One entry of another type rejects the whole list, so callers can use toObject() on each
        // entry unchecked. An empty array is still a list.
        if (!entry.isObject())
            return std::nullopt;
    }
    return list.toArray();
}

QString expandTilde(const QString &path)
{
    // "~/notes" becomes "notes" under the home folder, while "~other/notes" comes back unchanged.
    if (path == QLatin1String("~"))
        return HomeDirectory::path();
    if (path.startsWith(QLatin1String("~/")))
        return HomeDirectory::filePath(path.mid(2));
    return path;
}

} // namespace AgentConfigFile
