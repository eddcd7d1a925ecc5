#include "Features/Plugins/Models/PluginMarketplaceEntry.h"

#include "Features/Plugins/Models/ManifestJsonReader.h"

std::optional<PluginMarketplaceEntry> PluginMarketplaceEntry::fromJson(const QJsonObject &object)
{
    ManifestJsonReader reader(object);
    PluginMarketplaceEntry entry;
    entry.id = reader.string("id");
    entry.name = reader.string("name");
    entry.path = reader.string("path");
    if (const std::optional<QJsonObject> source = reader.object("source")) {
        ManifestJsonReader sourceReader(*source);
        entry.hasSource = true;
        entry.sourcePath = sourceReader.string("path");
        if (!sourceReader.isUsable())
            reader.markUnusable();
    }
    entry.tags = reader.stringList("tags");
    entry.recommended = reader.boolean("recommended");
    entry.order = reader.integer("order");
    if (!reader.isUsable())
        return std::nullopt;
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
    QString text = path ? *path : sourcePath.value_or(QString());
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QSet<QString> components;
    for (const QString &segment : text.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.insert(segment.toLower());
    return components;
}
