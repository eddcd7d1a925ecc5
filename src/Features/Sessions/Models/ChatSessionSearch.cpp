/*
 * Picks the chats that pass a filter and hold the search text in their title, then orders them.
 * The test and the ordering rule are separate functions on plain values, so callers without
 * metadata records can use them too.
 */
#include "Features/Sessions/Models/ChatSessionSearch.h"

#include <algorithm>

namespace ChatSessionSearch {

bool matches(bool isArchived, const QString &title, const QString &needle, ChatSessionListFilter filter)
{
    if (!ChatSessionListFilters::passes(filter, isArchived))
        return false;
    return needle.isEmpty() || title.contains(needle, Qt::CaseInsensitive);
}

bool precedes(bool isPinned, const QDateTime &updatedAt, bool otherIsPinned, const QDateTime &otherUpdatedAt)
{
    if (isPinned != otherIsPinned)
        return isPinned;
    return updatedAt > otherUpdatedAt;
}

QList<ChatSessionMetadata> search(const QList<ChatSessionMetadata> &items, const QString &query,
                                  bool includeArchived, ChatSessionListFilter filter)
{
    // Including archived chats overrides the filter: even Archived becomes All, so chats that are
    // not archived are kept as well.
    const ChatSessionListFilter effective = includeArchived ? ChatSessionListFilter::All : filter;
    const QString needle = query.trimmed();
    QList<ChatSessionMetadata> kept;
    for (const ChatSessionMetadata &item : items) {
        if (matches(item.isArchived, item.title, needle, effective))
            kept.append(item);
    }
    // precedes says nothing about ties, so the sort has to be stable.
    std::stable_sort(kept.begin(), kept.end(), [](const ChatSessionMetadata &a, const ChatSessionMetadata &b) {
        return precedes(a.isPinned, a.updatedAt, b.isPinned, b.updatedAt);
    });
    return kept;
}

} // namespace ChatSessionSearch
