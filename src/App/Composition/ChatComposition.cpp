/*
 * Connects the chat controller to the transcripts on disk and to image review, and builds the chat
 * page over the window's parts. The chat layer receives functions instead of depending on the
 * transcript code, and this code translates between the two sides' types. The page likewise gets
 * operations that ask the navigator, composer and window state at the time of the call, while
 * signals tell it when to ask again.
 */
#include "App/Composition/ChatComposition.h"

#include "Features/Attachments/ImageReviewRun/LocalImageReviewBatchRun.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Features/Chat/Composer/ComposerEffortChoices.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Transcripts/ChatRewind.h"
#include "Features/Sessions/Transcripts/InterruptedReplyTranscript.h"
#include "Features/Sessions/Transcripts/StoppedRunTranscriptIsolation.h"
#include "Platform/HomeDirectory.h"

namespace {
// Translates the transcript code's outcome into the chat layer's own type. A session that has
// advanced counts as skipped, not as failed, and only a failure carries a message.
StoppedRunIsolationOutcome isolateStoppedRun(const QString &sessionKey, const QString &idempotencyKey)
{
    using Kind = StoppedRunTranscriptIsolation::Outcome::Kind;
    const auto outcome = StoppedRunTranscriptIsolation::isolate(HomeDirectory::orvaneDirectory(), sessionKey,
                                                                idempotencyKey, {});
    switch (outcome.kind) {
    case Kind::isolated:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::isolated);
    case Kind::alreadyIsolated:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::alreadyIsolated);
    case Kind::sessionAdvanced:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::skippedSessionAdvanced);
    // Leaves the switch for the shared failure return below, where a kind not listed here would
    // also end up.
    case Kind::failed:
        break;
    }
    return StoppedRunIsolationOutcome::failure(outcome.message);
}

// The chat a start opens is the newest with messages, if the index holds one.
bool restoringChatWithMessages(const ChatSessionNavigator &sessions)
{
    // Once the sessions are restored the answer is no, whatever the first read found.
    if (sessions.sessionsRestored())
        return false;
    const QFuture<bool> holdsOne = sessions.store()->firstReadHoldsChatWithMessages();
    // result() would block on an unfinished future, so isFinished() is tested first. A cancelled
    // future can be finished without a result, which the count catches: unfinished gives false,
    // finished with no result gives false, finished holding true gives true.
    return holdsOne.isFinished() && holdsOne.resultCount() > 0 && holdsOne.result();
}

// The answer of restoringChatWithMessages rests on two things, the restored flag and the first
// read, so a change of either has to reach the page.
void announceRestoringChatWithMessages(ChatSessionNavigator &sessions, ChatPageViewModel *page)
{
    QObject::connect(&sessions, &ChatSessionNavigator::sessionsRestoredChanged, page,
                     &ChatPageViewModel::restoringChatWithMessagesChanged);
    // With page as context the continuation runs in the page's thread. The value is ignored
    // because the page asks the operation again.
    sessions.store()->firstReadHoldsChatWithMessages().then(
        page, [page](bool) { Q_EMIT page->restoringChatWithMessagesChanged(); });
}
}

void connectChatToTranscripts(ChatViewModel *chat)
{
    chat->setStoppedRunIsolator(&isolateStoppedRun);
    // The home folder is looked up on each call, not captured once when the reader is set.
    chat->setTranscriptReplyReader([](const QString &sessionKey, const QString &idempotencyKey) {
        return InterruptedReplyTranscript::partialReply(HomeDirectory::orvaneDirectory(), sessionKey, idempotencyKey);
    });
}

void connectChatToImageReview(ChatViewModel *chat)
{
    // The run works on the same chat it is handed to, so it must not be used once that chat is
    // gone.
    chat->setLocalImageReviewBatchRunner(std::make_shared<LocalImageReviewBatchRun>(*chat));
}

ChatPageViewModel *makeChatPage(const DashboardWindow &window, QObject *owner)
{
    SelectedChatTimeline *timeline = window.chatTimeline;
    ChatRewind *rewind = window.rewind;
    ChatComposerState *composer = window.composer;
    ChatSessionNavigator *sessions = window.sessions;
    // Held by a shared pointer so that copies of the callback below share one set of choices,
    // which lives as long as the last copy.
    auto efforts = std::make_shared<const ComposerEffortChoices>(window.presets);
    ChatPageOperations operations;
    operations.restoringChatWithMessages = [sessions] { return restoringChatWithMessages(*sessions); };
    // Callbacks capture the single parts they need, never window itself: it is a reference that
    // may not outlast this call.
    operations.previewFileInInspector = [state = window.windowState](const QString &path) {
        state->previewFileInInspector(path);
    };
    operations.consumeSuppressNextSessionSwitchBottomScroll = [sessions] {
        return sessions->consumeSuppressNextSessionSwitchBottomScroll();
    };
    operations.requestCollaboration = [collab = window.collab](ChatSubmissionRoute route, const QString &text) {
        collab->handleRequest(route, text);
    };
    operations.supportedComposerEfforts = [efforts, composer] {
        return efforts->supportedRawValues(composer->resolvedComposerModelId());
    };
    auto *page = new ChatPageViewModel(window.chat, timeline, rewind, sessions, std::move(operations), owner);
    // The supported efforts depend on the composer's resolved model, so each composer change makes
    // the page announce them again, even if the model stayed the same.
    QObject::connect(composer, &ChatComposerState::changed, page, &ChatPageViewModel::supportedComposerEffortsChanged);
    announceRestoringChatWithMessages(*sessions, page);
    QObject::connect(sessions->state(), &SessionNavigationState::changed, page, &ChatPageViewModel::selectionChanged);
    return page;
}
