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

} // namespace

QList<qsizetype> ChatSessionIndexViews::displayOrderOf(const QList<ChatSessionMetadata> &index)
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

namespace {

// The order of each agent's chats, its dates read once per chat: the latest
// update first, then the latest creation, then the smaller id text.
struct RecencyKey
{
    qint64 updated;
    qint64 created;
    const ChatSessionMetadata *entry;
};

RecencyKey recencyKey(const ChatSessionMetadata &entry)
{
    return {sortKey(entry.updatedAt), sortKey(entry.createdAt), &entry};
}

bool isMoreRecentKey(const RecencyKey &a, const RecencyKey &b)
{
    if (a.updated != b.updated)
        return a.updated > b.updated;
    if (a.created != b.created)
        return a.created > b.created;
    return ChatSessionCoding::uuidText(a.entry->id) < ChatSessionCoding::uuidText(b.entry->id);
}

QHash<QString, QList<ChatSessionMetadata>> recencyByAgentOf(const QList<ChatSessionMetadata> &index)
{
    std::vector<RecencyKey> keys;
    keys.reserve(size_t(index.size()));
    for (const ChatSessionMetadata &entry : index)
        keys.push_back(recencyKey(entry));
    RunMergeSort::sort(keys.begin(), keys.end(), isMoreRecentKey);
    QHash<QString, qsizetype> sizes;
    for (const ChatSessionMetadata &entry : index)
        ++sizes[entry.agentId];
    QHash<QString, QList<ChatSessionMetadata>> lists;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        lists[it.key()].reserve(it.value());
    // Neighbours mostly share their agent: its list is looked up once per run.
    QList<ChatSessionMetadata> *agentList = nullptr;
    const QString *agentId = nullptr;
    for (const RecencyKey &key : keys) {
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
    return isMoreRecentKey(recencyKey(a), recencyKey(b));
}
