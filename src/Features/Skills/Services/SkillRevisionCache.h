#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// Content digests by folder, kept while the folder's files keep their
// paths, sizes and change times; safe from any thread. Reading a catalog
// copy's files again for every row or detail card is what it saves.
class SkillRevisionCache
{
public:
    static SkillRevisionCache &shared();

    std::optional<QString> digest(const QString &folder);
    void clear();

private:
    struct Entry
    {
        QByteArray fingerprint;
        std::optional<QString> digest;
    };

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};
