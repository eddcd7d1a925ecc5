/*
 * Decodes the catalog's marketplace.json into typed entries and indexes them by id. Optional
 * fields are read through a small result type that keeps an absent value apart from a mistyped
 * one. A failure travels up from field to entry to decode, which then returns nothing rather than
 * a partial list.
 */
#include "Features/Skills/Models/SkillMarketplace.h"

#include "Platform/JsonFieldReaders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// Absent and null read as nothing; a value of another type voids the file.
template <typename Value>
struct MarketplaceField
{
    // A default-constructed field is valid and empty, which is what the readers return for an
    // absent key.
    bool isValid = true;
    std::optional<Value> value;

    // Tells whether the field was acceptable, not whether it holds a value: an absent key is true
    // here, and dereferencing it gives an empty optional.
    explicit operator bool() const { return isValid; }
    const std::optional<Value> &operator*() const { return value; }
};

template <typename Value>
MarketplaceField<Value> invalidField()
{
    return {false, std::nullopt};
}

// The range is checked before the cast, so 3000000000 voids the file instead of turning into some
// other int.
MarketplaceField<int> marketplaceInt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (JsonFieldReaders::isAbsent(value))
        return {};
    const std::optional<qint64> number = JsonFieldReaders::integerValue(value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return invalidField<int>();
    return {true, int(*number)};
}

MarketplaceField<bool> marketplaceBool(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (JsonFieldReaders::isAbsent(value))
        return {};
    if (!value.isBool())
        return invalidField<bool>();
    return {true, value.toBool()};
}

// An empty array gives an empty list, which stays distinct from an absent key; one element that is
// not a string makes the field invalid.
MarketplaceField<QStringList> marketplaceStrings(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (JsonFieldReaders::isAbsent(value))
        return {};
    if (!value.isArray())
        return invalidField<QStringList>();
    QStringList strings;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return invalidField<QStringList>();
        strings.append(element.toString());
    }
    return {true, strings};
}

// Only the id is required, and it may be an empty string; the other three fields may be absent but
// not mistyped.
std::optional<SkillMarketplaceEntry> decodeMarketplaceEntry(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const MarketplaceField<bool> recommended = marketplaceBool(object, "recommended");
    const MarketplaceField<QStringList> tags = marketplaceStrings(object, "tags");
    const MarketplaceField<int> order = marketplaceInt(object, "order");
    if (!id.isString() || !recommended || !tags || !order)
        return std::nullopt;
    return SkillMarketplaceEntry{id.toString(), *recommended, *tags, *order};
}

} // namespace

std::optional<SkillMarketplace> SkillMarketplace::read(const QString &catalogRoot)
{
    QFile file(QDir(catalogRoot).filePath(QStringLiteral("marketplace.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

std::optional<SkillMarketplace> SkillMarketplace::decode(const QByteArray &json)
{
    // Text that does not parse gives a null document, which is not an object and so ends at the
    // same check.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const MarketplaceField<int> version = marketplaceInt(root, "version");
    if (!version)
        return std::nullopt;
    SkillMarketplace marketplace;
    marketplace.version = *version;
    const QJsonValue skills = root.value(QLatin1String("skills"));
    // A file without skills is still valid and gives its version with an empty list.
    if (JsonFieldReaders::isAbsent(skills))
        return marketplace;
    const std::optional<QList<QJsonObject>> objects = JsonFieldReaders::objectList(skills);
    if (!objects)
        return std::nullopt;
    for (const QJsonObject &object : *objects) {
        const std::optional<SkillMarketplaceEntry> entry = decodeMarketplaceEntry(object);
        if (!entry)
            return std::nullopt;
        marketplace.skills.append(*entry);
    }
    return marketplace;
}

QHash<QString, SkillMarketplaceEntry> SkillMarketplace::entriesByID() const
{
    QHash<QString, SkillMarketplaceEntry> entries;
    for (const SkillMarketplaceEntry &entry : skills) {
        // The ids " Foo " and "foo" share the key "foo", so lookups have to normalize in the same
        // way. The check before insert keeps the first entry, since QHash::insert would replace
        // it.
        const QString key = entry.id.trimmed().toLower();
        if (!entries.contains(key))
            entries.insert(key, entry);
    }
    return entries;
}
