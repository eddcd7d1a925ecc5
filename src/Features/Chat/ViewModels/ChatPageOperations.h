#pragma once

#include "Features/Chat/Composer/ChatSubmissionRoute.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the chat page reads and runs through its host: the open chat as the
// timeline shows it, the composer's efforts, the rewind of a user message and
// the inspector's file preview.
struct ChatPageOperations
{
    // The selected agent's open chat; empty while it has none.
    std::function<QString()> activeSessionId;
    std::function<int()> messageCount;
    // The messages above the shown tail, and the request for more of them.
    std::function<int()> hiddenEarlierCount;
    std::function<void()> loadEarlierMessages;
    // The thinking efforts the composer's model offers, as raw values.
    std::function<QStringList()> supportedComposerEfforts;
    // Cuts the chat before the user message and resends the text, or hands it back as the prefill.
    std::function<void(const QString &messageId, const QString &replacementText)> rewindToMessage;
    std::function<QString()> rewindError;
    std::function<void(const QString &error)> setRewindError;
    std::function<QString()> composerPrefill;
    std::function<void(const QString &text)> setComposerPrefill;
    std::function<void(const QString &path)> previewFileInInspector;
    // True once after a switch that should not scroll the timeline to its bottom.
    std::function<bool()> consumeSuppressNextSessionSwitchBottomScroll;
    // A composer message for the collaboration engine, with the route that chose it.
    std::function<void(ChatSubmissionRoute route, const QString &text)> requestCollaboration;
};
