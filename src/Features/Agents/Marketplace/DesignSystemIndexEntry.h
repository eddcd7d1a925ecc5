/*
 * Holds the descriptive data of one library document, with equality and hashing over the full set
 * of fields.
 */
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

// One brand document of the design reference library.
struct DesignSystemIndexEntry
{
    QString id;
    QString displayName;
    QString category;
    QStringList aliases;
    QStringList keywords;
    QString relativePath;
    QString summary;

    bool operator==(const DesignSystemIndexEntry &) const = default;
};

// Has to cover the fields operator== compares; a new field belongs here too.
inline size_t qHash(const DesignSystemIndexEntry &entry, size_t seed = 0)
{
    return qHashMulti(seed, entry.id, entry.displayName, entry.category, entry.aliases, entry.keywords,
                      entry.relativePath, entry.summary);
}
