#pragma once

#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QList>
#include <QString>

// Filtering and ordering of chat records by archive state and title, shared
// by the chat search, the session store and the session list proxy.
namespace ChatSessionSearch {

// Pinned first, then the latest `updatedAt`; ties keep their input order.
QList<ChatSessionMetadata> search(const QList<ChatSessionMetadata> &items, const QString &query,
                                  bool includeArchived, ChatSessionListFilter filter);

// The filter lets the chat through and its title holds `needle`, a query
// already trimmed, ignoring case; an empty needle holds every title.
bool matches(bool isArchived, const QString &title, const QString &needle, ChatSessionListFilter filter);

// Whether a chat comes before another: pinned first, then the later update.
bool precedes(bool isPinned, const QDateTime &updatedAt, bool otherIsPinned, const QDateTime &otherUpdatedAt);

} // namespace ChatSessionSearch
