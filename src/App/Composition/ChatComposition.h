#pragma once

#include "App/Composition/DashboardWindow.h"

class ChatPageViewModel;
class ChatViewModel;
class QObject;

// The chat layer sits below the core's transcripts: a stopped run is cut off
// the transcript by the session operations.
void connectChatToTranscripts(ChatViewModel *chat);
// The batch run drives the chat controller, so it sits above the chat layer
// and is handed to it here: turns of many images, or of images to review,
// run as local image review batches.
void connectChatToImageReview(ChatViewModel *chat);

// The chat page over the window's chat controller and the selected chat's
// timeline; it hears of each change of the selection from the timeline.
ChatPageViewModel *makeChatPage(const DashboardWindow &window, QObject *owner);
