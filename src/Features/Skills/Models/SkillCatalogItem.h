#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One skill of the catalog folder. Names are not unique: two folders that
// declare the same name give two items with the same id.
struct SkillCatalogItem
{
    static constexpr int unorderedSortOrder = 1000000;

    // Always the name.
    QString id;
    QString name;
    QString displayName;
    QString description;
    QString documentationMarkdown;
    bool isRecommended = false;
    QStringList tags;
    int sortOrder = unorderedSortOrder;
    // The skill folder below the catalog root, "/"-separated.
    QString relativePath;
    // An existing image file inside the skill folder.
    std::optional<QUrl> iconURL;

    bool operator==(const SkillCatalogItem &) const = default;
};

size_t qHash(const SkillCatalogItem &item, size_t seed = 0);
