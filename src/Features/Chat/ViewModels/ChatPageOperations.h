#pragma once

#include "Features/Chat/Composer/ChatSubmissionRoute.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the chat page runs through its host beside the timeline and the
// rewind: the composer's efforts, whether the chat a start opens is still
// being read, the inspector's file preview, the scroll after a session
// switch and the collaboration's requests.
struct ChatPageOperations
{
    // The thinking efforts the composer's model offers, as raw values.
    std::function<QStringList()> supportedComposerEfforts;
    // While the chats open at the last quit come back, whether the one the
    // page opens is known to have messages.
    std::function<bool()> restoringChatWithMessages;
    std::function<void(const QString &path)> previewFileInInspector;
    // True once after a switch that should not scroll the timeline to its bottom.
    std::function<bool()> consumeSuppressNextSessionSwitchBottomScroll;
    // A composer message for the collaboration engine, with the route that chose it.
    std::function<void(ChatSubmissionRoute route, const QString &text)> requestCollaboration;
};
