#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One element of "skills" in the catalog's marketplace.json.
struct SkillMarketplaceEntry
{
    QString id;
    std::optional<bool> recommended;
    std::optional<QStringList> tags;
    std::optional<int> order;
};

// The catalog's optional marketplace.json: which skills are recommended, and
// their tags and order. The file counts whole or not at all: one entry
// without an id, or any value of the wrong type, voids it.
struct SkillMarketplace
{
    std::optional<int> version;
    QList<SkillMarketplaceEntry> skills;

    // None when the file is missing, unreadable or does not decode.
    static std::optional<SkillMarketplace> read(const QString &catalogRoot);
    static std::optional<SkillMarketplace> decode(const QByteArray &json);

    // Entries by id trimmed and lower-cased; the first entry of an id wins.
    QHash<QString, SkillMarketplaceEntry> entriesByID() const;
};
