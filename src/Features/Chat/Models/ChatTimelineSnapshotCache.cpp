/*
 * Keeps one snapshot with the inputs it came from and rebuilds it when they differ. The file
 * reference memo outlives the rebuilds.
 */
#include "Features/Chat/Models/ChatTimelineSnapshotCache.h"

const ChatTimelineSnapshot &ChatTimelineSnapshotCache::snapshot(const Inputs &inputs)
{
    if (m_cached && m_inputs && *m_inputs == inputs)
        return *m_cached;
    m_cached = ChatTimelineSnapshot::build(shownMessages(inputs), inputs.activeStreamStatesByMessageId,
                                           inputs.runStatesByMessageId, inputs.highlightedMessageId,
                                           inputs.highlightedMessageFlashOn, inputs.workspaceRootPath,
                                           &m_fileReferences);
    m_inputs = inputs;
    // The reference points at the cached member, so the next rebuild changes what the caller sees
    // through it.
    return *m_cached;
}

QList<ChatMessage> ChatTimelineSnapshotCache::shownMessages(const Inputs &inputs)
{
    // A limit of 0 shows nothing; a negative limit, or 50 for 20 messages, shows them all.
    if (inputs.tailLimit && *inputs.tailLimit >= 0 && *inputs.tailLimit < inputs.messages.size())
        return inputs.messages.last(*inputs.tailLimit);
    return inputs.messages;
}
