/*
 * Loads provider presets from one of two JSON files and decodes them strictly. Each path goes
 * through the same reader and decoder, which return no value on any failure, and that is what
 * moves loading on from the local file to the bundled one. A bad entry is never skipped: it fails
 * its preset, and through it the whole file, so a list is either complete or not used.
 */
#include "Features/Settings/ProviderModels/Models/ProviderPresetManager.h"

#include "Platform/HomeDirectory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only the id and the reasoning flag are required and type-checked. The other fields fall back to
// an empty text, an empty list or 0 when they are missing or of the wrong type.
std::optional<PresetModel> decodeModel(const QJsonValue &value)
{
    // toObject() gives an empty object for any other kind of value, so converting before the
    // isObject() check does no harm.
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !object.value(QLatin1String("id")).isString()
        || !object.value(QLatin1String("reasoning")).isBool())
        return std::nullopt;
    PresetModel model;
    model.id = object.value(QLatin1String("id")).toString();
    model.name = object.value(QLatin1String("name")).toString();
    model.reasoning = object.value(QLatin1String("reasoning")).toBool();
    for (const QJsonValue &kind : object.value(QLatin1String("input")).toArray())
        model.input.append(kind.toString());
    model.contextWindow = object.value(QLatin1String("contextWindow")).toInteger();
    model.maxTokens = object.value(QLatin1String("maxTokens")).toInteger();
    return model;
}

// Requires a key and a models array; the array may be empty.
std::optional<ProviderPreset> decodePreset(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !object.value(QLatin1String("key")).isString()
        || !object.value(QLatin1String("models")).isArray())
        return std::nullopt;
    ProviderPreset preset;
    preset.key = object.value(QLatin1String("key")).toString();
    preset.displayName = object.value(QLatin1String("displayName")).toString();
    preset.baseUrl = object.value(QLatin1String("baseUrl")).toString();
    preset.api = object.value(QLatin1String("api")).toString();
    for (const QJsonValue &entry : object.value(QLatin1String("models")).toArray()) {
        auto model = decodeModel(entry);
        // One undecodable model rejects the preset instead of leaving it with a shorter list.
        if (!model)
            return std::nullopt;
        preset.models.append(*model);
    }
    return preset;
}

} // namespace

ProviderPresetManager::ProviderPresetManager()
    : ProviderPresetManager(HomeDirectory::orvaneFilePath(QStringLiteral("providers_preset.json")))
{
}

ProviderPresetManager::ProviderPresetManager(QString localPath, QString bundledPath)
    : m_localPath(std::move(localPath))
    , m_bundledPath(std::move(bundledPath))
{
}

QList<ProviderPreset> ProviderPresetManager::loadPresets() const
{
    // The files are not merged. A local file holding an empty array still counts as a result and
    // hides the bundled presets.
    if (auto local = readFile(m_localPath))
        return *local;
    return readFile(m_bundledPath).value_or(QList<ProviderPreset>());
}

std::optional<QList<ProviderPreset>> ProviderPresetManager::decode(const QByteArray &json)
{
    // Malformed JSON gives a null document, which is not an array and so is refused by the same
    // check.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    QList<ProviderPreset> presets;
    for (const QJsonValue &entry : document.array()) {
        auto preset = decodePreset(entry);
        if (!preset)
            return std::nullopt;
        presets.append(*preset);
    }
    return presets;
}

std::optional<QList<ProviderPreset>> ProviderPresetManager::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}
