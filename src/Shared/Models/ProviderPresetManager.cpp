/*
 * Keeps a local, editable JSON list of provider presets in step with a bundled one and answers
 * lookups from it. Constructing a manager runs the sync: bundled model lists replace local ones
 * with the same key, new presets are added, and a missing or unreadable local file is replaced by
 * the bundled data. Lookups go through loadPresets, which prefers the local file and falls back to
 * the bundle. Both files pass through the same strict decoder, and decoded results are cached; a
 * successful write to the local file must drop its cache.
 */
#include "Shared/Models/ProviderPresetManager.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PrivateFiles.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

void logLine(const QString &line)
{
    qInfo().noquote() << QStringLiteral("[ProviderPreset] ") + line;
}

QString keyList(const QList<ProviderPreset> &presets)
{
    QStringList quoted;
    for (const ProviderPreset &preset : presets)
        quoted.append(u'"' + preset.key + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// Reads required fields of one object; the first missing or mistyped one is
// the error and stops further reads.
class FieldReader
{
public:
    FieldReader(QJsonObject object, QString context)
        : m_object(std::move(object))
        , m_context(std::move(context))
    {
    }

    const QString &error() const { return m_error; }
    bool ok() const { return m_error.isEmpty(); }
    // Keeps the first error only. Later reads still call this, and their messages would hide the
    // cause.
    void fail(const QString &message)
    {
        if (ok())
            m_error = m_context + QStringLiteral(": ") + message;
    }

    // ok() covers the whole reader, not just this field: after an earlier failure even a good
    // value is not stored, and `into` keeps what it had. The other typed reads follow the same
    // rule.
    void text(const char *key, QString &into)
    {
        if (const QJsonValue value = field(key, &QJsonValue::isString, "a string"); ok())
            into = value.toString();
    }
    void boolean(const char *key, bool &into)
    {
        if (const QJsonValue value = field(key, &QJsonValue::isBool, "a Boolean"); ok())
            into = value.toBool();
    }
    void number(const char *key, double &into)
    {
        if (const QJsonValue value = field(key, &QJsonValue::isDouble, "a number"); ok())
            into = value.toDouble();
    }
    void integer(const char *key, qint64 &into)
    {
        const QJsonValue value = field(key, &QJsonValue::isDouble, "an integer");
        const double number = value.toDouble();
        // 2^63 itself is out of range; every double below it converts exactly.
        constexpr double limit = 9223372036854775808.0;
        // A fraction such as 4096.5 differs from its truncated value and is refused. The range
        // check must come before the cast below, since converting a double outside the qint64
        // range is undefined; -2^63 itself fits and passes.
        if (ok() && (std::trunc(number) != number || number >= limit || number < -limit))
            fail(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
        if (ok())
            into = static_cast<qint64>(number);
    }
    void object(const char *key, QJsonObject &into)
    {
        if (const QJsonValue value = field(key, &QJsonValue::isObject, "an object"); ok())
            into = value.toObject();
    }
    void array(const char *key, QJsonArray &into)
    {
        if (const QJsonValue value = field(key, &QJsonValue::isArray, "an array"); ok())
            into = value.toArray();
    }

private:
    // A missing key reads as undefined, which fails every type test, so absent, null and mistyped
    // fields all end in the same error.
    QJsonValue field(const char *key, bool (QJsonValue::*hasType)() const, const char *type)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!(value.*hasType)())
            fail(QStringLiteral("\"%1\" is missing or not %2").arg(QLatin1String(key), QLatin1String(type)));
        return value;
    }

    QJsonObject m_object;
    QString m_context;
    QString m_error;
};

std::expected<PresetModel, QString> decodeModel(const QJsonValue &value, const QString &context)
{
    FieldReader reader(value.toObject(), context);
    // Must come before the field reads: a value that is no object reads as an empty one, and the
    // error would otherwise blame a missing "id".
    if (!value.isObject())
        reader.fail(QStringLiteral("not an object"));
    PresetModel model;
    QJsonArray input;
    QJsonObject cost;
    reader.text("id", model.id);
    reader.text("name", model.name);
    reader.boolean("reasoning", model.reasoning);
    reader.array("input", input);
    reader.object("cost", cost);
    reader.integer("contextWindow", model.contextWindow);
    reader.integer("maxTokens", model.maxTokens);
    // When "input" could not be read the array is empty and the loop does nothing.
    for (const QJsonValue &kind : input) {
        if (!kind.isString())
            reader.fail(QStringLiteral("\"input\" lists a value that is not a string"));
        model.input.append(kind.toString());
    }
    if (!reader.ok())
        return std::unexpected(reader.error());
    // A separate reader gives price errors their own place, such as "[2].models[0].cost". It
    // starts only after the checks above, so an absent cost is reported as "cost" and not as a
    // missing price.
    FieldReader prices(cost, context + QStringLiteral(".cost"));
    prices.number("input", model.cost.input);
    prices.number("output", model.cost.output);
    prices.number("cacheRead", model.cost.cacheRead);
    prices.number("cacheWrite", model.cost.cacheWrite);
    if (!prices.ok())
        return std::unexpected(prices.error());
    return model;
}

std::expected<ProviderPreset, QString> decodePreset(const QJsonValue &value, const QString &context)
{
    FieldReader reader(value.toObject(), context);
    if (!value.isObject())
        reader.fail(QStringLiteral("not an object"));
    ProviderPreset preset;
    QJsonArray models;
    reader.text("key", preset.key);
    reader.text("displayName", preset.displayName);
    reader.text("baseUrl", preset.baseUrl);
    reader.text("api", preset.api);
    reader.array("models", models);
    if (!reader.ok())
        return std::unexpected(reader.error());
    for (qsizetype i = 0; i < models.size(); ++i) {
        auto model = decodeModel(models.at(i), context + QStringLiteral(".models[%1]").arg(i));
        // One bad model rejects the preset, and through decode the whole list.
        if (!model)
            return std::unexpected(model.error());
        preset.models.append(*model);
    }
    return preset;
}

// Writes each field decodeModel requires, under the same names. A field added to only one of the
// two would break reading the written file back or be lost on a rewrite; keys the decoder does not
// know are already lost that way.
QJsonObject encodeModel(const PresetModel &model)
{
    const QJsonObject cost{{QStringLiteral("cacheRead"), model.cost.cacheRead},
                           {QStringLiteral("cacheWrite"), model.cost.cacheWrite},
                           {QStringLiteral("input"), model.cost.input},
                           {QStringLiteral("output"), model.cost.output}};
    return {{QStringLiteral("contextWindow"), model.contextWindow},
            {QStringLiteral("cost"), cost},
            {QStringLiteral("id"), model.id},
            {QStringLiteral("input"), QJsonArray::fromStringList(model.input)},
            {QStringLiteral("maxTokens"), model.maxTokens},
            {QStringLiteral("name"), model.name},
            {QStringLiteral("reasoning"), model.reasoning}};
}

// The error is either the reason the file would not open or the decoder's message; callers treat
// both alike.
std::expected<QList<ProviderPreset>, QString> readPresetFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    return ProviderPresetManager::decode(file.readAll());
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
    // Needs both paths set. Constructing a manager can therefore create the folder and write the
    // local file.
    syncWithBundle();
}

QList<ProviderPreset> ProviderPresetManager::loadPresets() const
{
    if (QFile::exists(m_localPath)) {
        // A local file broken after the sync is not repaired here; the bundle answers instead, and
        // an empty list if that fails too.
        if (auto local = readLocal())
            return *local;
    }
    return loadFromBundle().value_or(QList<ProviderPreset>());
}

// Decodes the local file only when its size or one of its two times differs from the last good
// read. The metadata change time helps to notice an edit that keeps the size and puts the old
// modification time back.
std::expected<QList<ProviderPreset>, QString> ProviderPresetManager::readLocal() const
{
    // The stamps are taken before the read: if the file changes in between, the cache holds the
    // older stamps and the next call reads again.
    const QFileInfo info(m_localPath);
    const QDateTime modified = info.lastModified();
    const QDateTime changed = info.metadataChangeTime();
    const qint64 size = info.size();
    if (m_localRead && m_localRead->size == size && m_localRead->modified == modified && m_localRead->changed == changed)
        return m_localRead->presets;
    // Dropped first, so a failed read leaves no old presets behind. Failures are not cached, and a
    // broken file is tried again on each call.
    m_localRead.reset();
    auto presets = readPresetFile(m_localPath);
    if (presets)
        m_localRead = DecodedFile{modified, changed, size, *presets};
    return presets;
}

void ProviderPresetManager::openPresetFile() const
{
    if (QFile::exists(m_localPath))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_localPath));
}

std::optional<ProviderPreset> ProviderPresetManager::findProviderByBaseUrl(const QString &baseUrl) const
{
    // Blanks around the address and a trailing slash do not count, so one ending in "/v1/" matches
    // one ending in "/v1".
    const auto sameUrl = [](const QString &a, const QString &b) {
        return QUrl(a.trimmed()).adjusted(QUrl::StripTrailingSlash) == QUrl(b.trimmed()).adjusted(QUrl::StripTrailingSlash);
    };
    for (const ProviderPreset &preset : loadPresets()) {
        // Presets without an address are skipped; an empty search text would otherwise match them.
        // The first match in list order wins.
        if (!preset.baseUrl.isEmpty() && sameUrl(preset.baseUrl, baseUrl))
            return preset;
    }
    return std::nullopt;
}

std::optional<ProviderPreset> ProviderPresetManager::findProvider(const QString &key) const
{
    for (const ProviderPreset &preset : loadPresets()) {
        if (preset.key == key)
            return preset;
    }
    return std::nullopt;
}

// All or nothing: the first bad entry rejects the list, with its position in the message. An empty
// array is valid and gives an empty list, which syncWithBundle refuses for the bundle but accepts
// for the local file.
std::expected<QList<ProviderPreset>, QString> ProviderPresetManager::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString() + QStringLiteral(" at offset %1").arg(error.offset));
    if (!document.isArray())
        return std::unexpected(QStringLiteral("the document is not a list of presets"));
    QList<ProviderPreset> presets;
    const QJsonArray entries = document.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto preset = decodePreset(entries.at(i), QStringLiteral("[%1]").arg(i));
        if (!preset)
            return std::unexpected(preset.error());
        presets.append(*preset);
    }
    return presets;
}

QByteArray ProviderPresetManager::encode(const QList<ProviderPreset> &presets)
{
    QJsonArray entries;
    for (const ProviderPreset &preset : presets) {
        QJsonArray models;
        for (const PresetModel &model : preset.models)
            models.append(encodeModel(model));
        entries.append(QJsonObject{{QStringLiteral("api"), preset.api},
                                   {QStringLiteral("baseUrl"), preset.baseUrl},
                                   {QStringLiteral("displayName"), preset.displayName},
                                   {QStringLiteral("key"), preset.key},
                                   {QStringLiteral("models"), models}});
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}

std::optional<QList<ProviderPreset>> ProviderPresetManager::loadFromBundle() const
{
    // Set only for paths that begin with ":", Qt's mark for compiled-in resources; a bundle on
    // disk is decoded on each call.
    if (m_bundled)
        return m_bundled;
    if (!QFile::exists(m_bundledPath)) {
        logLine(QStringLiteral("loadFromBundle: file not found in bundle"));
        return std::nullopt;
    }
    auto presets = readPresetFile(m_bundledPath);
    if (!presets) {
        logLine(QStringLiteral("loadFromBundle: decode error: ") + presets.error());
        return std::nullopt;
    }
    // The resources never change while the program runs; a file may.
    if (m_bundledPath.startsWith(u':'))
        m_bundled = *presets;
    return *presets;
}

void ProviderPresetManager::syncWithBundle() const
{
    (void)PrivateFiles::ensureFolder(QFileInfo(m_localPath).absolutePath());
    const std::optional<QList<ProviderPreset>> bundled = loadFromBundle();
    // Stops before the local file is touched, so a missing, broken or empty bundle cannot wipe the
    // user's presets.
    if (!bundled || bundled->isEmpty()) {
        logLine(QStringLiteral("syncWithBundle: loadFromBundle failed or empty"));
        return;
    }
    logLine(QStringLiteral("syncWithBundle: bundle has %1 presets, keys=%2").arg(bundled->size()).arg(keyList(*bundled)));

    // A missing file is given an empty error so that it takes the same way as one that fails to
    // decode.
    auto local = QFile::exists(m_localPath) ? readLocal()
                                            : std::expected<QList<ProviderPreset>, QString>(std::unexpected(QString()));
    if (!local) {
        replaceLocalWithBundle(*bundled);
        return;
    }
    logLine(QStringLiteral("syncWithBundle: local has %1 presets, keys=%2").arg(local->size()).arg(keyList(*local)));

    // The pointers refer into `bundled`, which is const and outlives the map. If the bundle
    // repeats a key, the last preset with it is the one found.
    QHash<QString, const ProviderPreset *> shippedByKey;
    for (const ProviderPreset &preset : *bundled)
        shippedByKey.insert(preset.key, &preset);
    QSet<QString> localKeys;
    bool changed = false;
    for (ProviderPreset &preset : *local) {
        localKeys.insert(preset.key);
        const ProviderPreset *shipped = shippedByKey.value(preset.key);
        // A key the bundle lacks gives a null pointer, and that local preset stays as it is. For a
        // shared key only the models follow the bundle; a locally edited name, address or api is
        // kept.
        if (shipped && preset.models != shipped->models) {
            preset.models = shipped->models;
            logLine(QStringLiteral("syncWithBundle: updated models for '%1'").arg(preset.key));
            changed = true;
        }
    }

    QList<ProviderPreset> added;
    // Walks the list, not the hash, so new presets keep the bundle's order.
    for (const ProviderPreset &preset : *bundled) {
        if (!localKeys.contains(preset.key))
            added.append(preset);
    }
    // Without a difference the file is not rewritten, which leaves its formatting and unknown keys
    // alone.
    if (added.isEmpty() && !changed) {
        logLine(QStringLiteral("syncWithBundle: no changes needed"));
        return;
    }
    if (!added.isEmpty()) {
        logLine(QStringLiteral("syncWithBundle: adding new presets: ") + keyList(added));
        // New presets go before "custom", which stays last.
        qsizetype at = local->size();
        for (qsizetype i = 0; i < local->size(); ++i) {
            if (local->at(i).key == QLatin1String("custom")) {
                at = i;
                break;
            }
        }
        // Moving `at` along keeps the order: [a, custom] with b and c added at 1 becomes [a, b, c,
        // custom]. Without a "custom" preset they go to the end.
        for (const ProviderPreset &preset : added)
            local->insert(at++, preset);
    }
    // `local` is a copy of what readLocal holds, so after a failed write the file's cached presets
    // are still the unmerged ones, and the next manager constructed tries the merge again.
    if (const auto written = AtomicJsonFile::writeBytes(m_localPath, encode(*local)); !written) {
        logLine(QStringLiteral("syncWithBundle: write failed: ") + written.error());
        return;
    }
    // Written within the moment of the read, the file may look unchanged.
    m_localRead.reset();
    logLine(QStringLiteral("syncWithBundle: wrote %1 presets to local").arg(local->size()));
}

void ProviderPresetManager::replaceLocalWithBundle(const QList<ProviderPreset> &bundled) const
{
    logLine(QStringLiteral("syncWithBundle: local file missing or decode failed, writing bundle data"));
    // A hand edit with a typo is kept beside the fresh copy, not overwritten.
    if (QFileInfo::exists(m_localPath)) {
        // If the old file cannot be moved, nothing is written, since the write would destroy the
        // user's edits.
        if (const auto moved = AtomicJsonFile::moveAside(m_localPath); !moved) {
            logLine(QStringLiteral("syncWithBundle: write failed: ") + moved.error());
            return;
        }
    }
    // Should this fail after the move, there is no local file and loadPresets answers from the
    // bundle.
    if (const auto written = AtomicJsonFile::writeBytes(m_localPath, encode(bundled)); !written) {
        logLine(QStringLiteral("syncWithBundle: write failed: ") + written.error());
        return;
    }
    // Makes the next readLocal decode the new file instead of relying on its stamps to differ.
    m_localRead.reset();
    logLine(QStringLiteral("syncWithBundle: wrote bundle data to local"));
}
