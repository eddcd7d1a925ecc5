#pragma once

#include "Features/Chat/ViewModels/ChatPageOperations.h"

#include <memory>

class ChatComposerState;
class ChatPageViewModel;
class ChatRewind;
class ChatTimelineListModel;
class ChatViewModel;
class ProviderPresetManager;
class QObject;

// The chat layer sits below the core's transcripts: a stopped run is cut off
// the transcript by the session operations.
void connectChatToTranscripts(ChatViewModel *chat);
// The batch run drives the chat controller, so it sits above the chat layer
// and is handed to it here: turns of many images, or of images to review,
// run as local image review batches.
void connectChatToImageReview(ChatViewModel *chat);

// What the chat page reads beside the window's selection: the rewind and the
// composer's thinking efforts, which follow the composer's model.
struct ChatPageParts
{
    ChatViewModel *chat = nullptr;
    ChatTimelineListModel *timeline = nullptr;
    QObject *navigation = nullptr;
    ChatRewind *rewind = nullptr;
    ChatComposerState *composer = nullptr;
    std::shared_ptr<const ProviderPresetManager> presets;
};

// `operations` come with the window's selection; the rest is filled here.
ChatPageViewModel *makeChatPage(const ChatPageParts &parts, ChatPageOperations operations, QObject *owner);
