#pragma once

#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QList>
#include <QString>

// Filtering and ordering of chat records by archive state and title, shared
// by the chat search and the session store.
namespace ChatSessionSearch {

// Pinned first, then the latest `updatedAt`; ties keep their input order.
QList<ChatSessionMetadata> search(const QList<ChatSessionMetadata> &items, const QString &query,
                                  bool includeArchived, ChatSessionListFilter filter);

} // namespace ChatSessionSearch
