/*
 * Remembers folder digests for the whole process and recomputes one only when the folder's
 * fingerprint differs. The mutex guards just the map, so slow file reading never blocks other
 * callers.
 */
#include "Features/Skills/Services/SkillRevisionCache.h"

#include "Features/Skills/Services/SkillContentRevision.h"

#include <QDir>
#include <QMutexLocker>

SkillRevisionCache &SkillRevisionCache::shared()
{
    static SkillRevisionCache cache;
    return cache;
}

std::optional<QString> SkillRevisionCache::digest(const QString &folder)
{
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    // Taken before the digest: if files change in between, the stored fingerprint is outdated and
    // the next call computes again.
    const QByteArray fingerprint = SkillContentRevision::fingerprint(key);
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(key);
        if (found != m_entries.cend() && found->fingerprint == fingerprint)
            return found->digest;
    }
    const std::optional<QString> digest = SkillContentRevision::digest(key);
    QMutexLocker lock(&m_mutex);
    // A folder without a digest is remembered too.
    m_entries.insert(key, {fingerprint, digest});
    return digest;
}

void SkillRevisionCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}
