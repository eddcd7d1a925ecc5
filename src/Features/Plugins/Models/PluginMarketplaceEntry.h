#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of a catalog's marketplace manifest; every key is optional.
struct PluginMarketplaceEntry
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> path;
    // The `source` object's `path`.
    std::optional<QString> sourcePath;
    bool hasSource = false;
    std::optional<QStringList> tags;
    std::optional<bool> recommended;
    std::optional<qint64> order;

    // None when any value has the wrong type.
    static std::optional<PluginMarketplaceEntry> fromJson(const QJsonObject &object);

    // Tags trimmed and lower-cased.
    QSet<QString> normalizedTags() const;
    // The path (or the source's path) split at either slash, lower-cased.
    QSet<QString> normalizedPathComponents() const;
};
