/*
 * Parses one marketplace entry and offers its tags and path as lower-case sets for comparison. All
 * fields are read first and checked together, so an entry is either complete or rejected.
 */
#include "Features/Plugins/Models/PluginMarketplaceEntry.h"

#include "Platform/JsonFieldReaders.h"

std::optional<PluginMarketplaceEntry> PluginMarketplaceEntry::fromJson(const QJsonObject &object)
{
    using namespace JsonFieldReaders;
    const auto id = optionalString(object, "id");
    const auto name = optionalString(object, "name");
    const auto path = optionalString(object, "path");
    const auto source = optionalObject(object, "source");
    // Starts out holding an empty optional rather than an error, so an entry without a source
    // object passes the check below.
    std::expected<std::optional<QString>, QString> sourcePath;
    if (source && *source)
        sourcePath = optionalString(**source, "path");
    const auto tags = optionalStringList(object, "tags");
    const auto recommended = optionalBool(object, "recommended");
    const auto order = optionalInteger(object, "order");
    // The dereferences that follow rely on this check, as each result must hold a value, even if
    // that value is an empty optional.
    if (firstError(id, name, path, source, sourcePath, tags, recommended, order))
        return std::nullopt;
    PluginMarketplaceEntry entry;
    entry.id = *id;
    entry.name = *name;
    entry.path = *path;
    entry.hasSource = source->has_value();
    entry.sourcePath = *sourcePath;
    entry.tags = *tags;
    entry.recommended = *recommended;
    entry.order = *order;
    return entry;
}

QSet<QString> PluginMarketplaceEntry::normalizedTags() const
{
    QSet<QString> normalized;
    for (const QString &tag : tags.value_or(QStringList()))
        normalized.insert(tag.trimmed().toLower());
    return normalized;
}

QSet<QString> PluginMarketplaceEntry::normalizedPathComponents() const
{
    // A path that is present wins even when it is empty; the source's path is used only when the
    // key is absent.
    QString text = path ? *path : sourcePath.value_or(QString());
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QSet<QString> components;
    // Empty segments are dropped, and order and repeats are lost in the set: "Plugins\\Foo//foo"
    // gives "plugins" and "foo".
    for (const QString &segment : text.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.insert(segment.toLower());
    return components;
}
