#pragma once

#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QHash>
#include <QList>
#include <QString>

// The orders the lists show an index of chats in, worked out once per read
// of the index: for a read from disk on the store's writer thread, so the
// window's thread only takes them. The per-agent lists share their entries
// with every list made from them, so thousands of chats are not copied one by
// one on the window's thread.
struct ChatSessionIndexViews
{
    // The index the orders are of.
    QList<ChatSessionMetadata> index;
    // Positions in `index`: pinned first, then the latest update, ties in the
    // index's order; the first entry of an id stands for it.
    QList<qsizetype> displayOrder;
    // Each agent's chats: the latest update first, then the latest creation,
    // then the smaller id text.
    QHash<QString, QList<ChatSessionMetadata>> recencyByAgent;

    static ChatSessionIndexViews of(const QList<ChatSessionMetadata> &index);
    // The displayOrder of `index` alone.
    static QList<qsizetype> displayOrderOf(const QList<ChatSessionMetadata> &index);
    // The order of recencyByAgent.
    static bool isMoreRecent(const ChatSessionMetadata &a, const ChatSessionMetadata &b);

    // Still the orders of `current`: the same list, not changed since.
    bool describes(const QList<ChatSessionMetadata> &current) const { return index.isSharedWith(current); }
};
