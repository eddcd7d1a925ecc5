#include "Features/Sessions/Models/ChatSessionSearch.h"

#include <algorithm>

namespace ChatSessionSearch {

QList<ChatSessionMetadata> search(const QList<ChatSessionMetadata> &items, const QString &query,
                                  bool includeArchived, ChatSessionListFilter filter)
{
    const ChatSessionListFilter effective = includeArchived ? ChatSessionListFilter::all : filter;
    const QString needle = query.trimmed();
    QList<ChatSessionMetadata> kept;
    for (const ChatSessionMetadata &item : items) {
        if (!ChatSessionListFilters::passes(effective, item.isArchived))
            continue;
        if (!needle.isEmpty() && !item.title.contains(needle, Qt::CaseInsensitive))
            continue;
        kept.append(item);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ChatSessionMetadata &a, const ChatSessionMetadata &b) {
        if (a.isPinned != b.isPinned)
            return a.isPinned;
        return a.updatedAt > b.updatedAt;
    });
    return kept;
}

} // namespace ChatSessionSearch
