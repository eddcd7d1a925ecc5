#pragma once

#include "Features/Chat/Models/ChatTimelineSnapshot.h"

// Hands back the previous snapshot while nothing it was built from changed.
class ChatTimelineSnapshotCache
{
public:
    struct Inputs
    {
        QList<ChatMessage> messages;
        std::optional<qsizetype> tailLimit;
        std::optional<QString> workspaceRootPath;
        QHash<QUuid, ChatActiveStreamState> activeStreamStatesByMessageId;
        QHash<QUuid, ChatRunPresentationState> runStatesByMessageId;
        std::optional<QUuid> highlightedMessageId;
        bool highlightedMessageFlashOn = false;

        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    const ChatTimelineSnapshot &snapshot(const Inputs &inputs);

    // The messages a snapshot shows for these inputs: the tail when limited.
    static QList<ChatMessage> shownMessages(const Inputs &inputs);

private:
    std::optional<Inputs> m_inputs;
    std::optional<ChatTimelineSnapshot> m_cached;
    ChatTimelineSnapshot::FileReferenceMemo m_fileReferences;
};
