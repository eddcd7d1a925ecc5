/*
 * Finds texts in JSON tables, one per locale and namespace, each read when first needed and then
 * kept. Lookups go through every namespace of one locale before moving to the next. The root path
 * and the kept tables are shared between threads under m_lock, and readAhead() fills the same
 * store in advance.
 */
#include "Localization/I18nResourceCache.h"

#include "Localization/I18n.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

I18nResourceCache::I18nResourceCache()
    : m_root(QStringLiteral(":/I18n"))
{
}

I18nResourceCache &I18nResourceCache::shared()
{
    static I18nResourceCache cache;
    return cache;
}

void I18nResourceCache::setResourceRoot(const QString &root)
{
    // Root and tables change under one lock, so no reader can pair the new root with old tables.
    QMutexLocker locker(&m_lock);
    m_root = root;
    m_cache.clear();
}

std::optional<QString> I18nResourceCache::value(const QString &key, const QString &locale,
                                                const QStringList &namespaces)
{
    return value(key, I18n::localeCandidates(locale), namespaces);
}

std::optional<QString> I18nResourceCache::value(const QString &key, const QStringList &localeCandidates,
                                                const QStringList &namespaces)
{
    for (const QString &candidate : localeCandidates) {
        for (const QString &nameSpace : namespaces) {
            const Table loaded = table(candidate, nameSpace);
            const auto found = loaded.constFind(key);
            // A blank text counts as missing, so an untranslated entry falls through to the next
            // table.
            if (found != loaded.constEnd() && !found->trimmed().isEmpty())
                return *found;
        }
    }
    return std::nullopt;
}

void I18nResourceCache::readAhead(const QStringList &localeCandidates, const QStringList &namespaces)
{
    for (const QString &candidate : localeCandidates) {
        for (const QString &nameSpace : namespaces)
            table(candidate, nameSpace);
    }
}

I18nResourceCache::Table I18nResourceCache::table(const QString &locale, const QString &nameSpace)
{
    // Doubles as the file path below the root, as in "zh-Hans/common".
    const QString cacheKey = locale + QLatin1Char('/') + nameSpace;
    QString root;
    {
        QMutexLocker locker(&m_lock);
        const auto found = m_cache.constFind(cacheKey);
        if (found != m_cache.constEnd())
            return *found;
        root = m_root;
    }
    // Read outside the lock; a concurrent miss may load the same equal table.
    const Table loaded = readTable(root + QLatin1Char('/') + cacheKey + QStringLiteral(".json"));
    QMutexLocker locker(&m_lock);
    // A table read from a root changed meanwhile is not kept.
    if (root == m_root)
        m_cache.insert(cacheKey, loaded);
    return loaded;
}

I18nResourceCache::Table I18nResourceCache::readTable(const QString &path)
{
    QFile file(path);
    // The empty table is cached too, so a missing file is not tried again until the root changes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    Table table;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Tables are flat, with dots as part of the key; a single nested or non-string value
        // discards the whole file.
        if (!it.value().isString())
            return {};
        table.insert(it.key(), it.value().toString());
    }
    return table;
}
