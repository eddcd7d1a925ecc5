#include "Features/Sessions/Models/ChatSessionIndexViews.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Models/RunMergeSort.h"

#include <QSet>

#include <limits>
#include <vector>

namespace {

// A date as one number that orders as QDateTime does: an invalid date before every valid one.
qint64 sortKey(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The entries of `index` in display order, the first entry of an id standing for it.
QList<qsizetype> displayOrderOf(const QList<ChatSessionMetadata> &index)
{
    // The dates are read once per chat rather than once per comparison.
    struct Key
    {
        bool pinned;
        qint64 updated;
        qsizetype position;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(index.size()));
    QSet<QUuid> seen;
    seen.reserve(index.size());
    for (qsizetype position = 0; position < index.size(); ++position) {
        const ChatSessionMetadata &entry = index.at(position);
        const qsizetype before = seen.size();
        seen.insert(entry.id);
        if (seen.size() != before)
            keys.push_back({entry.isPinned, sortKey(entry.updatedAt), position});
    }
    // The position decides ties, so this is the order a stable sort of the index gives.
    RunMergeSort::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.updated != b.updated)
            return a.updated > b.updated;
        return a.position < b.position;
    });
    QList<qsizetype> ordered;
    ordered.reserve(qsizetype(keys.size()));
    for (const Key &key : keys)
        ordered.append(key.position);
    return ordered;
}

QHash<QString, QList<ChatSessionMetadata>> recencyByAgentOf(const QList<ChatSessionMetadata> &index)
{
    struct Key
    {
        qint64 updated;
        qint64 created;
        const ChatSessionMetadata *entry;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(index.size()));
    for (const ChatSessionMetadata &entry : index)
        keys.push_back({sortKey(entry.updatedAt), sortKey(entry.createdAt), &entry});
    RunMergeSort::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.updated != b.updated)
            return a.updated > b.updated;
        if (a.created != b.created)
            return a.created > b.created;
        return ChatSessionCoding::uuidText(a.entry->id) < ChatSessionCoding::uuidText(b.entry->id);
    });
    QHash<QString, qsizetype> sizes;
    for (const ChatSessionMetadata &entry : index)
        ++sizes[entry.agentId];
    QHash<QString, QList<ChatSessionMetadata>> lists;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        lists[it.key()].reserve(it.value());
    // Neighbours mostly share their agent: its list is looked up once per run.
    QList<ChatSessionMetadata> *agentList = nullptr;
    const QString *agentId = nullptr;
    for (const Key &key : keys) {
        if (!agentId || key.entry->agentId != *agentId) {
            agentId = &key.entry->agentId;
            agentList = &lists[*agentId];
        }
        agentList->append(*key.entry);
    }
    return lists;
}

} // namespace

ChatSessionIndexViews ChatSessionIndexViews::of(const QList<ChatSessionMetadata> &index)
{
    return {index, displayOrderOf(index), recencyByAgentOf(index)};
}

bool ChatSessionIndexViews::isMoreRecent(const ChatSessionMetadata &a, const ChatSessionMetadata &b)
{
    const qint64 aUpdated = sortKey(a.updatedAt), bUpdated = sortKey(b.updatedAt);
    if (aUpdated != bUpdated)
        return aUpdated > bUpdated;
    const qint64 aCreated = sortKey(a.createdAt), bCreated = sortKey(b.createdAt);
    if (aCreated != bCreated)
        return aCreated > bCreated;
    return ChatSessionCoding::uuidText(a.id) < ChatSessionCoding::uuidText(b.id);
}
