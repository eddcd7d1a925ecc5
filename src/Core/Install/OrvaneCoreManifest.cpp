/*
 * Reads and writes the JSON manifest that describes the bundled core, and derives from it which
 * Node.js versions that core accepts. loadBundled feeds the resource file to decode, which yields
 * either a fully checked manifest or none. encode writes the same members back, and
 * nodeRuntimeRequirement interprets the two Node.js members on demand.
 */
#include "OrvaneCoreManifest.h"

#include "Core/Install/BundledResources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A missing or null optional member is empty; any other non-string rejects the file.
bool readOptional(const QJsonObject &object, const QString &key, std::optional<QString> &target)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    target = value.toString();
    return true;
}
}

std::optional<OrvaneCoreManifest> OrvaneCoreManifest::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue orvaneVersion = object.value(QStringLiteral("orvaneVersion"));
    const QJsonValue bundleName = object.value(QStringLiteral("bundleName"));
    // The version must be a whole number: toInteger falls back to 0 for 1.5, the two values differ
    // and the manifest is rejected.
    if (!version.isDouble() || version.toDouble() != static_cast<double>(version.toInteger()) || !orvaneVersion.isString()
        || !bundleName.isString())
        return std::nullopt;

    OrvaneCoreManifest manifest;
    manifest.version = version.toInteger();
    manifest.orvaneVersion = orvaneVersion.toString();
    manifest.bundleName = bundleName.toString();
    // One optional member of the wrong type discards the whole manifest, including the members
    // already filled in.
    if (!readOptional(object, QStringLiteral("minimumAppVersion"), manifest.minimumAppVersion)
        || !readOptional(object, QStringLiteral("minimumNodeVersion"), manifest.minimumNodeVersion)
        || !readOptional(object, QStringLiteral("supportedNodeRanges"), manifest.supportedNodeRanges)
        || !readOptional(object, QStringLiteral("releaseNotes"), manifest.releaseNotes))
        return std::nullopt;
    return manifest;
}

std::optional<OrvaneCoreManifest> OrvaneCoreManifest::loadBundled()
{
    QFile file(BundledResources::filePath(resourceFileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

QByteArray OrvaneCoreManifest::encode() const
{
    QJsonObject object{
        {QStringLiteral("version"), version},
        {QStringLiteral("orvaneVersion"), orvaneVersion},
        {QStringLiteral("bundleName"), bundleName},
    };
    // An empty optional is left out instead of written as null, while an empty string is still
    // written, so decode can tell the two apart.
    const auto put = [&](const char *key, const std::optional<QString> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("minimumAppVersion", minimumAppVersion);
    put("minimumNodeVersion", minimumNodeVersion);
    put("supportedNodeRanges", supportedNodeRanges);
    put("releaseNotes", releaseNotes);
    return QJsonDocument(object).toJson();
}

// The explicit ranges win. When they are absent or contain no usable alternative, the minimum
// version stands in: "22.12.0" becomes ">=22.12.0", a single range without an upper bound.
std::optional<NodeRuntimeRequirement> OrvaneCoreManifest::nodeRuntimeRequirement() const
{
    if (auto fromRanges = NodeRuntimeRequirement::fromExpression(supportedNodeRanges))
        return fromRanges;
    if (minimumNodeVersion && !minimumNodeVersion->isEmpty())
        return NodeRuntimeRequirement::fromExpression(QStringLiteral(">=") + *minimumNodeVersion);
    return std::nullopt;
}
