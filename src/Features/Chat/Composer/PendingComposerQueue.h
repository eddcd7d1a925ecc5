#pragma once

#include "Features/Chat/Composer/PendingComposerMessage.h"

#include <QHash>
#include <QSet>

#include <optional>

// The queues of messages submitted while a chat was busy, one per chat
// session, oldest first. A session whose queue empties loses its entry.
// Kept in memory only.
class PendingComposerQueue
{
public:
    using Map = QHash<QUuid, QList<PendingComposerMessage>>;

    const Map &bySession() const { return m_bySession; }
    QList<PendingComposerMessage> messages(const std::optional<QUuid> &sessionId) const;

    // Nothing without a session; else the new entry.
    std::optional<PendingComposerMessage> enqueue(const std::optional<QUuid> &sessionId, const QString &text,
                                                  const QList<QUrl> &attachments);
    // Removes and returns the oldest entry of the session.
    std::optional<PendingComposerMessage> takeFirst(const std::optional<QUuid> &sessionId);
    std::optional<PendingComposerMessage> take(const std::optional<QUuid> &sessionId, const QUuid &messageId);
    // Moves the entry to the front; false when the session has no such entry.
    bool promote(const std::optional<QUuid> &sessionId, const QUuid &messageId);
    void remove(const std::optional<QUuid> &sessionId, const QUuid &messageId);
    // Drops the queues of sessions not in the set, unsent.
    void keepOnly(const QSet<QUuid> &existingSessionIds);

private:
    void dropIfEmpty(const QUuid &sessionId);

    Map m_bySession;
};
