#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>

// Loaded string tables, keyed "<locale>/<namespace>". A missing or broken
// file is cached as an empty table, so it is looked for once per process.
class I18nResourceCache
{
public:
    using Table = QHash<QString, QString>;

    static I18nResourceCache &shared();

    // The first non-blank text for the key over the locales and namespaces,
    // returned untrimmed.
    std::optional<QString> value(const QString &key, const QString &locale, const QStringList &namespaces);
    std::optional<QString> value(const QString &key, const QStringList &localeCandidates,
                                 const QStringList &namespaces);

    // Reads the tables of every locale and namespace given into the cache,
    // so later look-ups find them read. Any thread.
    void readAhead(const QStringList &localeCandidates, const QStringList &namespaces);

    // The folder holding "<locale>/<namespace>.json"; the app's resources by
    // default. Changing it empties the cache (tests point it at fixtures).
    void setResourceRoot(const QString &root);

    static Table readTable(const QString &path);

private:
    I18nResourceCache();
    Table table(const QString &locale, const QString &nameSpace);

    QMutex m_lock;
    QHash<QString, Table> m_cache;
    QString m_root;
};
