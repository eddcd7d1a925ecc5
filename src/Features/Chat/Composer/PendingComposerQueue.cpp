/*
 * Keeps waiting messages per chat session in one hash of lists: new ones join the back, and the
 * next to send leaves from the front. A missing session id yields an empty result or false instead
 * of an error. Removals end in dropIfEmpty, so a session present in the hash has at least one
 * message.
 */
#include "Features/Chat/Composer/PendingComposerQueue.h"

QList<PendingComposerMessage> PendingComposerQueue::messages(const std::optional<QUuid> &sessionId) const
{
    return sessionId ? m_bySession.value(*sessionId) : QList<PendingComposerMessage>();
}

std::optional<PendingComposerMessage> PendingComposerQueue::enqueue(const std::optional<QUuid> &sessionId,
                                                                    const QString &text,
                                                                    const QList<QUrl> &attachments)
{
    if (!sessionId)
        return std::nullopt;
    // The fresh id lets two messages with the same text be taken, promoted or removed separately.
    const PendingComposerMessage message{QUuid::createUuid(), text, attachments};
    m_bySession[*sessionId].append(message);
    return message;
}

std::optional<PendingComposerMessage> PendingComposerQueue::takeFirst(const std::optional<QUuid> &sessionId)
{
    // value() works on a copy and adds nothing; operator[] here would leave an empty entry for a
    // session without a queue.
    if (!sessionId || m_bySession.value(*sessionId).isEmpty())
        return std::nullopt;
    const PendingComposerMessage first = m_bySession[*sessionId].takeFirst();
    dropIfEmpty(*sessionId);
    return first;
}

std::optional<PendingComposerMessage> PendingComposerQueue::take(const std::optional<QUuid> &sessionId,
                                                                 const QUuid &messageId)
{
    if (!sessionId || !m_bySession.contains(*sessionId))
        return std::nullopt;
    QList<PendingComposerMessage> &list = m_bySession[*sessionId];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const PendingComposerMessage &entry) { return entry.id == messageId; });
    if (found == list.end())
        return std::nullopt;
    // Copied first, because the removal destroys the entry the iterator points to.
    const PendingComposerMessage taken = *found;
    list.removeIf([&](const PendingComposerMessage &entry) { return entry.id == messageId; });
    // This may delete the list itself, so the reference must not be used afterwards.
    dropIfEmpty(*sessionId);
    return taken;
}

bool PendingComposerQueue::promote(const std::optional<QUuid> &sessionId, const QUuid &messageId)
{
    if (!sessionId || !m_bySession.contains(*sessionId))
        return false;
    QList<PendingComposerMessage> &list = m_bySession[*sessionId];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const PendingComposerMessage &entry) { return entry.id == messageId; });
    if (found == list.end())
        return false;
    // The copy must come before the erase, which invalidates the iterator. Promoting C in [A, B,
    // C] gives [C, A, B]; the others keep their order.
    const PendingComposerMessage entry = *found;
    list.erase(found);
    list.prepend(entry);
    return true;
}

void PendingComposerQueue::remove(const std::optional<QUuid> &sessionId, const QUuid &messageId)
{
    take(sessionId, messageId);
}

void PendingComposerQueue::keepOnly(const QSet<QUuid> &existingSessionIds)
{
    m_bySession.removeIf([&](const Map::iterator &entry) { return !existingSessionIds.contains(entry.key()); });
}

void PendingComposerQueue::dropIfEmpty(const QUuid &sessionId)
{
    if (m_bySession.value(sessionId).isEmpty())
        m_bySession.remove(sessionId);
}
