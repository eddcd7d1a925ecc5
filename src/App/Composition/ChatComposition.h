#pragma once

class ChatPageViewModel;
class ChatViewModel;
class DashboardViewModel;
class QObject;

// The chat layer sits below the core's transcripts: a stopped run is cut off
// the transcript by the session operations.
void connectChatToTranscripts(DashboardViewModel *dashboard);
// The batch run drives the chat controller, so it sits above the chat layer
// and is handed to it here: turns of many images, or of images to review,
// run as local image review batches.
void connectChatToImageReview(ChatViewModel *chat);
// The chat selection and the rewind live with the dashboard; the page reads
// them through its operations and hears of each change from the dashboard.
ChatPageViewModel *makeChatPage(DashboardViewModel *dashboard, QObject *owner);
